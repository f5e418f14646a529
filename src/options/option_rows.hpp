#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "options/program_arguments.hpp"

namespace morvane::options {

// The shape of a command-line option table: one row an option, from which
// the arguments are parsed, their usage errors worded and --help written.

// How an option is given.
enum class OptionValue : std::uint8_t {
  kNone,      // --tap
  kWord,      // one fixed form of an option of its name: --zx0=classic
  kOptional,  // --attributes or --attributes=BYTE
  kRequired,  // --dither=METHOD or --dither METHOD
};

// A rule of one row against other rows of the table: what it cannot go
// with or what it needs, and why (the usage error's last words). A need
// can hold only `when` one of those rows is in force. Rows are named as
// the option is written, with spaces between: "--tap --colour=exact".
struct OptionRule {
  std::string_view rows;
  std::string_view reason;
  std::string_view when = {};
};

// A word an option takes, and the number its effect reads (an enum's value).
struct OptionWord {
  std::string_view word;
  int value;
};

// The arguments as parsed so far: what the rows' effects set.
struct OptionParse {
  ProgramArguments arguments;
  bool options_ended = false;  // after "--": every argument is a FILE
  bool finished = false;       // --help and --version act where they stand
};

// The value an option was given: its text, and the word's number for an
// option of words.
struct GivenValue {
  bool given = false;  // false: the option alone, "--attributes"
  std::string_view text;
  int word = 0;
};

// What an option does; false for a value it cannot take.
using OptionEffect = bool (*)(OptionParse&, const GivenValue&);

// Where --help shows an option.
enum class HelpSection : std::uint8_t { kScreenFiles, kAnyPicture };

struct OptionRow {
  std::string_view name;        // "--colour"
  std::string_view alias = {};  // "--color": the same option
  char short_name = '\0';       // "-x", or none
  OptionValue value = OptionValue::kNone;
  // The value's name in --help and usage errors ("BYTE"); for kWord, the word.
  std::string_view value_name = {};
  // The words a value must be one of; empty for a value the effect checks.
  std::span<const OptionWord> words = {};
  // What a value must be, said after a bad one. For kWord, what the word
  // means; "{}" in it stands for the option as written.
  std::string_view value_rule = {};
  OptionEffect effect = nullptr;
  // Rows of one setting replace one another: the last given is in force.
  int setting = -1;
  // Cannot go with these, told as soon as it is given.
  OptionRule excludes_at_once = {};
  // Cannot go with these once all arguments are read; each rule names the
  // last given of its rows.
  std::array<OptionRule, 3> excludes = {};
  // Needs one of these rows in force, each rule in turn.
  std::array<OptionRule, 2> needs = {};
  // Needs a FILE: why, or empty for the plain "no FILE to convert".
  bool needs_file = false;
  std::string_view file_reason = {};
  HelpSection section = HelpSection::kScreenFiles;
  // --help's text for it, one line that --help wraps; or lines set by hand,
  // each ended by "\n" and kept as written (entries whose breaks --help has
  // always had, some past the wrapping width). Empty for a kWord row shown
  // as its bare row's "[=WORD]". "{screen file sizes}" in it stands for
  // spectrum::kScreenFileSizes.
  std::string_view help = {};
};

// Whether `row` is one of `rows`, as a rule names them: by its name, or as
// NAME=WORD for a kWord row.
constexpr bool IsOneOf(const OptionRow& row, std::string_view rows) {
  while (!rows.empty()) {
    const std::size_t space = rows.find(' ');
    const std::string_view name = rows.substr(0, space);
    rows.remove_prefix(space == std::string_view::npos ? rows.size()
                                                       : space + 1);
    if (row.value != OptionValue::kWord) {
      if (name == row.name) return true;
    } else if (name.size() == row.name.size() + 1 + row.value_name.size() &&
               name.starts_with(row.name) && name[row.name.size()] == '=' &&
               name.ends_with(row.value_name)) {
      return true;
    }
  }
  return false;
}

}  // namespace morvane::options
