/*
 * Reads a command line against the option table and yields either the program's arguments or a
 * usage error. Read walks the arguments, collecting files and sending options through ReadOption
 * down to Apply, which runs the row's effect on the shared parse_. The steps in between return
 * nullopt to go on or an error text, which ends the reading at once. given_ records which rows are
 * in force, so that rules between options can be tested: the at-once ones in Apply, the others in
 * BrokenRule after the last argument.
 */
#include "options/option_parser.hpp"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "text/display_text.hpp"

namespace morvane::options {
namespace {

using Action = ProgramArguments::Action;

// Names from the command line are printed so that none of their bytes can
// act on a terminal.
std::string Shown(std::string_view text) { return text::ShowableText(text); }

// A bad value or a conflict: one line that names the option.
std::string UsageErrorLine(std::string_view message) {
  return "morvane: " + std::string(message) + "\n";
}

// "a", "a or b", "a, b or c".
std::string JoinedWithOr(const std::vector<std::string_view>& items) {
  std::string joined;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) joined += i + 1 == items.size() ? " or " : ", ";
    joined += items[i];
  }
  return joined;
}

// `text` with each "{}" replaced by `name`.
std::string Filled(std::string_view text, std::string_view name) {
  std::string filled;
  for (std::size_t at = 0; at < text.size();) {
    if (text.substr(at, 2) == "{}") {
      filled += name;
      at += 2;
    } else {
      filled += text[at++];
    }
  }
  return filled;
}

// One table's reading of one command line.
class Reading {
 public:
  Reading(std::span<const OptionRow> table, std::span<const std::string> args)
      : table_(table), args_(args), given_(table.size()) {}

  // Can run only once for a Reading, because the result is moved out of parse_.
  ProgramArguments Read() {
    for (next_ = 0; next_ < args_.size() && !parse_.finished;) {
      const std::string& arg = args_[next_++];
      // A lone "-" counts as a file, as does everything after options_ended is set.
      if (parse_.options_ended || arg == "-" || !arg.starts_with("-")) {
        parse_.arguments.files.push_back(arg);
      } else if (std::optional<std::string> error = ReadOption(arg)) {
        return UsageError(std::move(*error));
      }
    }
    // Once finished is set, later arguments are not looked at and the rules below are not checked,
    // so a conflict among the options already read is not reported.
    if (parse_.finished) return std::move(parse_.arguments);
    if (std::optional<std::string> error = BrokenRule()) {
      return UsageError(std::move(*error));
    }
    ProgramArguments& arguments = parse_.arguments;
    // An action of kToPng stays as it is; otherwise the presence of files alone decides between
    // converting and the interactive list.
    if (arguments.action != Action::kToPng) {
      arguments.action =
          arguments.files.empty() ? Action::kInteractive : Action::kConvert;
    }
    return std::move(arguments);
  }

 private:
  // How a row was last given: its position among the options, and its name
  // as written (the alias, say), or none when it is not in force.
  struct Given {
    std::size_t position = 0;
    std::string name;
    bool in_force = false;
  };

  // Starts from fresh arguments so that nothing half read goes out with an error.
  static ProgramArguments UsageError(std::string text) {
    ProgramArguments result;
    result.action = Action::kUsageError;
    result.usage_error = std::move(text);
    return result;
  }

  std::optional<std::string> ReadOption(const std::string& arg) {
    if (arg.starts_with("--")) return ReadLongOption(arg);
    // Short options are exactly two characters, so "-ab" is unknown and not read as two options.
    if (arg.size() == 2) {
      for (std::size_t row = 0; row < table_.size(); ++row) {
        // Told by its long name, which says what it is.
        if (table_[row].short_name == arg[1]) {
          return ReadBare(row, table_[row].name);
        }
      }
    }
    return Unknown(arg);
  }

  static std::string Unknown(std::string_view arg) {
    return UsageErrorWithHint("unknown option: " + Shown(arg));
  }

  bool IsNamed(std::size_t row, std::string_view name) const {
    return table_[row].name == name ||
           (!table_[row].alias.empty() && table_[row].alias == name);
  }

  std::optional<std::string> ReadLongOption(const std::string& arg) {
    // The first '=' splits name from value, so a value may contain more of them: "--x=a=b" has the
    // value "a=b".
    const std::size_t equals = arg.find('=');
    const std::string_view name = std::string_view(arg).substr(0, equals);
    if (equals == std::string::npos) {
      for (std::size_t row = 0; row < table_.size(); ++row) {
        if (IsNamed(row, name) && table_[row].value != OptionValue::kWord) {
          return ReadBare(row, name);
        }
      }
      return Unknown(arg);
    }
    const std::string_view value = std::string_view(arg).substr(equals + 1);
    std::optional<std::size_t> of_words;
    for (std::size_t row = 0; row < table_.size(); ++row) {
      if (!IsNamed(row, name)) continue;
      const OptionRow& option = table_[row];
      if (option.value == OptionValue::kWord) {
        if (option.value_name == value) return Apply(row, name, {}, {});
        // A word that differs is not yet an error, since a later row of the same name may hold the
        // right word or take a value of its own. The row is kept for the message if none does.
        of_words = row;
      } else if (option.value != OptionValue::kNone) {
        return ReadValue(row, name, value, Shown(arg));
      }
    }
    // A known option that takes no value but was given '=' also ends here and is reported as
    // unknown.
    if (!of_words) return Unknown(arg);
    const OptionRow& option = table_[*of_words];
    return UsageErrorLine(Shown(arg) + ": takes no value, or " +
                          std::string(option.value_name) + " (" +
                          Filled(option.value_rule, name) + ")");
  }

  // The option without "=": a value of its own comes from the next argument.
  std::optional<std::string> ReadBare(std::size_t row, std::string_view name) {
    const OptionRow& option = table_[row];
    if (option.value != OptionValue::kRequired) {
      return Apply(row, name, {}, {});
    }
    if (next_ == args_.size()) {
      return UsageErrorLine(std::string(name) + " needs " +
                            (option.words.empty()
                                 ? std::string(option.value_name) + ": " +
                                       std::string(option.value_rule)
                                 : "a value: " + WordList(option)));
    }
    // The next argument is taken as it stands, even if it begins with '-'.
    const std::string_view value = args_[next_++];
    return ReadValue(row, name, value, std::string(name) + "=" + Shown(value));
  }

  // The value of "--NAME=VALUE" or "--NAME VALUE"; `shown` is how a bad one
  // is named.
  std::optional<std::string> ReadValue(std::size_t row, std::string_view name,
                                       std::string_view value,
                                       const std::string& shown) {
    const OptionRow& option = table_[row];
    // An optional value is named as written; a required one, which may be
    // the next argument, as "--NAME=VALUE".
    const std::string named = option.value == OptionValue::kRequired
                                  ? std::string(name) + "=" + Shown(value)
                                  : shown;
    GivenValue given{.given = true, .text = value};
    if (!option.words.empty()) {
      bool known = false;
      for (const OptionWord& word : option.words) {
        if (word.word == value) {
          given.word = word.value;
          known = true;
        }
      }
      if (!known) return UsageErrorLine(named + ": takes " + WordList(option));
    }
    // The refusal text is made before the effect runs and is used only if the effect turns the
    // value down.
    return Apply(row, name, given,
                 UsageErrorLine(named + ": " + std::string(option.value_rule)));
  }

  // The row's effect, after its at-once rule; `refused` is the error for a
  // value the effect cannot take.
  std::optional<std::string> Apply(std::size_t row, std::string_view name,
                                   const GivenValue& value,
                                   std::string refused) {
    const OptionRow& option = table_[row];
    // Checked before the effect, so a conflict leaves parse_ unchanged. Only options given earlier
    // are seen here, so whether this rule applies depends on the order of the arguments.
    if (const Given* other = LastInForce(option.excludes_at_once.rows)) {
      return UsageErrorLine(std::string(name) + " cannot go with " +
                            other->name + ": " +
                            std::string(option.excludes_at_once.reason));
    }
    if (!option.effect(parse_, value)) return refused;
    // Rows that share a setting of 0 or more replace each other, so the last one given counts and
    // rules ignore the earlier ones. This row is cleared too, which is why it is put in force
    // after the loop. A negative setting replaces nothing.
    for (std::size_t other = 0; other < table_.size(); ++other) {
      if (option.setting >= 0 && table_[other].setting == option.setting) {
        given_[other].in_force = false;
      }
    }
    given_[row] = Given{
        .position = position_++,
        .name = option.value == OptionValue::kWord
                    ? std::string(name) + "=" + std::string(option.value_name)
                    : std::string(name),
        .in_force = true};
    return std::nullopt;
  }

  // The last given of `rows` that is in force, if any.
  const Given* LastInForce(std::string_view rows) const {
    // Table order is not the order of the command line, so the highest position decides. The
    // pointer leads into given_, whose size stays fixed after construction.
    const Given* last = nullptr;
    for (std::size_t row = 0; row < table_.size(); ++row) {
      const Given& given = given_[row];
      if (given.in_force && IsOneOf(table_[row], rows) &&
          (last == nullptr || given.position > last->position)) {
        last = &given;
      }
    }
    return last;
  }

  // The names of `rows`, each once: "--colour or --mono".
  std::string NamesOf(std::string_view rows) const {
    std::vector<std::string_view> names;
    for (std::size_t row = 0; row < table_.size(); ++row) {
      if (!IsOneOf(table_[row], rows)) continue;
      // Word rows share their name with the bare row, so the same name can come up more than once.
      if (std::find(names.begin(), names.end(), table_[row].name) ==
          names.end()) {
        names.push_back(table_[row].name);
      }
    }
    return JoinedWithOr(names);
  }

  static std::string WordList(const OptionRow& option) {
    std::vector<std::string_view> words;
    for (const OptionWord& word : option.words) words.push_back(word.word);
    return JoinedWithOr(words);
  }

  // The first rule that a row in force breaks once every argument is read.
  std::optional<std::string> BrokenRule() const {
    // Conflicts are looked for in the whole table before any need, and needs before missing files.
    // Within each pass table order decides which error is shown, not the order of the arguments.
    for (std::size_t row = 0; row < table_.size(); ++row) {
      if (!given_[row].in_force) continue;
      for (const OptionRule& rule : table_[row].excludes) {
        if (const Given* other = LastInForce(rule.rows)) {
          return UsageErrorLine(given_[row].name + " cannot go with " +
                                other->name + ": " + std::string(rule.reason));
        }
      }
    }
    for (std::size_t row = 0; row < table_.size(); ++row) {
      if (!given_[row].in_force) continue;
      for (const OptionRule& rule : table_[row].needs) {
        // One of the rule's rows in force is enough, and a rule without rows asks for nothing.
        // With `when` set, the rule applies only while one of those rows is in force too.
        if (rule.rows.empty() || LastInForce(rule.rows) != nullptr) continue;
        if (!rule.when.empty() && LastInForce(rule.when) == nullptr) continue;
        std::string need = NamesOf(rule.rows);
        // With rows --a and --b and the condition --c the text reads "--a or --b with --c".
        if (!rule.when.empty()) need += " with " + NamesOf(rule.when);
        return UsageErrorLine(given_[row].name + " needs " + need + ": " +
                              std::string(rule.reason));
      }
    }
    // The remaining checks are about missing files, so a single file settles them all.
    if (!parse_.arguments.files.empty()) return std::nullopt;
    for (std::size_t row = 0; row < table_.size(); ++row) {
      const OptionRow& option = table_[row];
      if (!given_[row].in_force || !option.needs_file) continue;
      if (option.file_reason.empty()) {
        return UsageErrorWithHint("no FILE to convert");
      }
      return UsageErrorLine(given_[row].name + " needs FILE...: " +
                            std::string(option.file_reason));
    }
    return std::nullopt;
  }

  std::span<const OptionRow> table_;
  std::span<const std::string> args_;
  // Index of the next unread argument. ReadBare moves it past a value it takes, so that Read does
  // not see the value as a file or an option.
  std::size_t next_ = 0;
  OptionParse parse_;
  // Runs parallel to table_: given_[i] belongs to table_[i].
  std::vector<Given> given_;
  std::size_t position_ = 0;
};

}  // namespace

// The message is used as it comes, so text from the command line has to go through Shown first, as
// Unknown does.
std::string UsageErrorWithHint(std::string_view message) {
  return "morvane: " + std::string(message) + "\n" +
         "Try 'morvane --help' for more information.\n";
}

ProgramArguments ParseOptions(std::span<const OptionRow> table,
                              std::span<const std::string> args) {
  return Reading(table, args).Read();
}

}  // namespace morvane::options
