#pragma once

#include <span>
#include <string>
#include <vector>

#include "options/option_rows.hpp"

namespace morvane::options {

// An option as a shell completes it: the names it is given by, whether it
// takes a value, the words that value is one of, and a few words of what it
// does.
struct CompletedOption {
  std::vector<std::string> names;  // "--colour", "--color"; "-h", "--help"
  enum class Takes { kNothing, kOptionalValue, kValue } takes = Takes::kNothing;
  std::vector<std::string> words;  // "none", "atkinson"; or any value
  std::string description;
};

// The options of `table`: a word row ("--zx0=classic") is the optional
// value of the bare row of its name.
std::vector<CompletedOption> CompletedOptions(std::span<const OptionRow> table);

// The endings (without the dot, lower case) of the files a command line
// converts: "bmp" by default; every picture's with a picture mode; "scr"
// added by --screens; "scr" and "zx0" with --to-png.
struct FileEndings {
  std::vector<std::string> bitmaps;
  std::vector<std::string> pictures;
  std::vector<std::string> screens;
  std::vector<std::string> screen_files;  // --to-png's
};
FileEndings MorvaneFileEndings();

// The completion scripts for bash, zsh and fish, from `table`.
std::string BashCompletion(std::span<const OptionRow> table,
                           const FileEndings& endings);
std::string ZshCompletion(std::span<const OptionRow> table,
                          const FileEndings& endings);
std::string FishCompletion(std::span<const OptionRow> table,
                           const FileEndings& endings);

}  // namespace morvane::options
