/*
 * Builds the bash, zsh and fish completion scripts as text from the option table. CompletedOptions
 * reduces the rows to one entry per option, folding word rows into their bare row; each builder
 * calls it afresh and splices names, words and file endings into a template for its shell. No
 * state is kept between calls. The scripts choose file endings by the same rule: bitmaps by
 * default, screen files after --to-png, otherwise pictures after a picture mode, with the screen
 * endings added for --screens.
 */
#include "options/completion_scripts.hpp"

#include <stdexcept>
#include <string_view>

#include "picture/picture_file.hpp"
#include "picture/picture_formats.hpp"

namespace morvane::options {
namespace {

using Takes = CompletedOption::Takes;

// The options whose presence changes the files a command line converts.
constexpr std::string_view kToPng = "--to-png";
constexpr std::string_view kScreens = "--screens";
constexpr std::array<std::string_view, 3> kPictureModes = {"--colour",
                                                           "--color", "--mono"};

// A few words of an option's help: without what is in parentheses, up to
// its first ';' or ':', at most about 60 characters.
std::string ShortDescription(std::string_view help) {
  std::string plain;
  int depth = 0;
  for (const char c : help) {
    // An opening parenthesis raises depth before the copy and a closing one lowers it after, so
    // both are dropped with what they enclose. A stray ')' at depth 0 is kept as text.
    if (c == '(') ++depth;
    if (depth == 0 && c != '\n') plain += c;
    if (c == '\n' && depth == 0) plain += ' ';
    if (c == ')' && depth > 0) --depth;
  }
  // Cutting after the parentheses are gone means that a ';' or ':' inside them does not end the
  // text.
  plain = plain.substr(0, plain.find_first_of(";:"));
  std::string words;
  std::size_t at = 0;
  while (at < plain.size()) {
    std::size_t end = plain.find(' ', at);
    if (end == std::string::npos) end = plain.size();
    const std::string_view word(plain.data() + at, end - at);
    at = end + 1;
    if (word.empty()) continue;
    // The first word is taken whatever its length. After that, 55 characters plus a space and a
    // 4-letter word make 60 and fit, while a 5-letter word makes 61 and ends the description.
    if (!words.empty() && words.size() + 1 + word.size() > 60) break;
    // A comma left alone by a removed parenthesis joins the word before it: "a (x), b" becomes "a,
    // b".
    if (!words.empty() && word != ",") words += ' ';
    words += word;
  }
  // "a , b" where a parenthesis was.
  for (std::size_t comma = words.find(" ,"); comma != std::string::npos;
       comma = words.find(" ,")) {
    words.erase(comma, 1);
  }
  while (!words.empty() && (words.back() == ',' || words.back() == ' ')) {
    words.pop_back();
  }
  return words;
}

std::vector<std::string> Endings(std::span<const picture::PictureFormat> all) {
  std::vector<std::string> endings;
  for (const picture::PictureFormat& format : all) {
    for (const std::string_view ending : format.endings) {
      // The first character, the dot, is dropped; an empty ending is passed over because substr(1)
      // on it would throw.
      if (!ending.empty()) endings.emplace_back(ending.substr(1));
    }
  }
  return endings;
}

std::string Joined(const std::vector<std::string>& words,
                   std::string_view between) {
  std::string joined;
  for (const std::string& word : words) {
    if (!joined.empty()) joined += between;
    joined += word;
  }
  return joined;
}

// Each option's names as a shell offers them: "--dither=" for one that
// takes a value, both "--zx0" and "--zx0=" for an optional one.
std::vector<std::string> OfferedNames(const std::vector<CompletedOption>& all) {
  std::vector<std::string> offered;
  for (const CompletedOption& option : all) {
    for (const std::string& name : option.names) {
      // "--" itself is two characters long, so it counts as a short name and is offered without
      // '='.
      const bool is_long = name.starts_with("--") && name.size() > 2;
      if (option.takes != Takes::kValue || !is_long) offered.push_back(name);
      if (option.takes != Takes::kNothing && is_long) {
        offered.push_back(name + "=");
      }
    }
  }
  return offered;
}

// For shells' quoted strings: `text` without the characters that would end
// or break them.
std::string Plain(std::string_view text, std::string_view unwanted) {
  // Characters are dropped and not escaped, so the same function serves shells with different
  // escaping rules: "don't" becomes "dont".
  std::string plain;
  for (const char c : text) {
    if (unwanted.find(c) == std::string_view::npos) plain += c;
  }
  return plain;
}

// The long names of `option`, "-h" style names left out.
std::vector<std::string> LongNames(const CompletedOption& option) {
  std::vector<std::string> names;
  for (const std::string& name : option.names) {
    if (name.starts_with("--") && name.size() > 2) names.push_back(name);
  }
  return names;
}

}  // namespace

std::vector<CompletedOption> CompletedOptions(
    std::span<const OptionRow> table) {
  std::vector<CompletedOption> options;
  for (const OptionRow& row : table) {
    if (row.value == OptionValue::kWord) continue;
    CompletedOption option;
    if (row.short_name != '\0') {
      option.names.push_back(std::string{'-', row.short_name});
    }
    option.names.emplace_back(row.name);
    if (!row.alias.empty()) option.names.emplace_back(row.alias);
    switch (row.value) {
      case OptionValue::kNone:
        // Finding word rows of the same name turns a bare row into an option with an optional
        // value. A bare "--zx0" beside a word row "classic" ends with kOptionalValue and the words
        // {"classic"}.
        for (const OptionRow& word_row : table) {
          if (word_row.value == OptionValue::kWord &&
              word_row.name == row.name) {
            option.takes = Takes::kOptionalValue;
            option.words.emplace_back(word_row.value_name);
          }
        }
        break;
      case OptionValue::kOptional:
        option.takes = Takes::kOptionalValue;
        break;
      case OptionValue::kRequired:
        option.takes = Takes::kValue;
        break;
      case OptionValue::kWord:
        break;
    }
    for (const OptionWord& word : row.words) {
      option.words.emplace_back(word.word);
    }
    option.description = ShortDescription(row.help);
    options.push_back(std::move(option));
  }
  // These names are written into the scripts as fixed text. If one were renamed in the table
  // alone, its test in the scripts would silently stop matching, so generation fails instead.
  for (const std::string_view name : {kToPng, kScreens, kPictureModes[0],
                                      kPictureModes[1], kPictureModes[2]}) {
    bool found = false;
    for (const CompletedOption& option : options) {
      for (const std::string& given : option.names) found |= given == name;
    }
    if (!found) {
      throw std::logic_error("no option " + std::string(name) + " to complete");
    }
  }
  return options;
}

FileEndings MorvaneFileEndings() {
  // The span of length one below reads through this pointer, so a format named BMP has to exist.
  const picture::PictureFormat* bitmap = picture::PictureFormatNamed("BMP");
  return {.bitmaps = Endings(std::span(bitmap, 1)),
          .pictures = Endings(picture::PictureFormats()),
          .screens = {"scr"},
          .screen_files = {"scr", "zx0"}};
}

// The script scans the words before the cursor for modes and "--", then tries an option's value,
// then option names, and last file names; the value and name stages return once they apply.
std::string BashCompletion(std::span<const OptionRow> table,
                           const FileEndings& endings) {
  const std::vector<CompletedOption> options = CompletedOptions(table);
  std::string values_of;
  std::string separate;
  for (const CompletedOption& option : options) {
    const std::vector<std::string> names = LongNames(option);
    // An option without long names would give a case arm with an empty pattern, which bash cannot
    // parse.
    if (option.takes == Takes::kNothing || names.empty()) continue;
    values_of += "    " + Joined(names, "|") + ") words=\"" +
                 Joined(option.words, " ") + "\" ;;\n";
    // Only a required value may stand in the next word; the parser reads an optional one only
    // after '='.
    if (option.takes == Takes::kValue) separate += Joined(names, "|") + "|";
  }
  if (!separate.empty()) separate.pop_back();
  std::string modes;
  for (const std::string_view mode : kPictureModes) {
    // Bash may pass "--colour=x" whole or split at '=', so both the bare name and the form with
    // '=' are matched.
    modes += std::string(mode) + "|" + std::string(mode) + "=*|";
  }
  modes.pop_back();
  // Several pieces begin with the ')' that closes a case pattern or an array in the script, not
  // the raw string. Where bash splits words at '=', only the part after it is replaced, so prefix
  // stays empty; where the word is whole, -P puts "--fit=" back in front of each match. With
  // nospace a single match ending in '=' gets no space, so the value can follow at once.
  return R"(# bash completion for morvane: its options, their values and the files
# it converts. Made from morvane's option table by the build.
_morvane() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev= before=
  ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
  ((COMP_CWORD > 1)) && before=${COMP_WORDS[COMP_CWORD - 2]}
  local i ended= to_png= pictures= screens=
  for ((i = 1; i < COMP_CWORD; i++)); do
    case ${COMP_WORDS[i]} in
    --) ended=1 ;;
    )" + std::string(kToPng) +
         R"() to_png=1 ;;
    )" + modes +
         R"() pictures=1 ;;
    )" + std::string(kScreens) +
         R"() screens=1 ;;
    esac
  done
  COMPREPLY=()
  # The value of an option: "--fit=cr" as one word or, where '=' breaks
  # words, as "--fit" "=" "cr"; or the next word after one that needs it.
  local option= value= prefix=
  if [[ -z $ended ]]; then
    if [[ $cur == = ]]; then
      option=$prev
    elif [[ $prev == = ]]; then
      option=$before value=$cur
    elif [[ $cur == --*=* ]]; then
      option=${cur%%=*} value=${cur#*=} prefix=${cur%%=*}=
    else
      case $prev in
      )" +
         separate +
         R"() option=$prev value=$cur ;;
      esac
    fi
  fi
  if [[ -n $option ]]; then
    local words=
    case $option in
)" + values_of +
         R"(    esac
    COMPREPLY=($(compgen -P "$prefix" -W "$words" -- "$value"))
    return 0
  fi
  if [[ -z $ended && $cur == -* ]]; then
    COMPREPLY=($(compgen -W ")" +
         Joined(OfferedNames(options), " ") + R"(" -- "$cur"))
    if [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *= ]]; then
      compopt -o nospace 2>/dev/null
    fi
    return 0
  fi
  local -a endings=()" +
         Joined(endings.bitmaps, " ") + R"()
  if [[ -n $to_png ]]; then
    endings=()" +
         Joined(endings.screen_files, " ") + R"()
  elif [[ -n $pictures ]]; then
    endings=()" +
         Joined(endings.pictures, " ") + R"()
  fi
  [[ -n $screens ]] && endings+=()" +
         Joined(endings.screens, " ") + R"()
  compopt -o filenames 2>/dev/null
  local file lower ending
  while IFS= read -r file; do
    if [[ -d $file ]]; then
      COMPREPLY+=("$file")
      continue
    fi
    lower=${file,,}
    for ending in "${endings[@]}"; do
      if [[ $lower == *."$ending" ]]; then
        COMPREPLY+=("$file")
        break
      fi
    done
  done < <(compgen -f -- "$cur")
  return 0
}
complete -F _morvane morvane
)";
}

std::string ZshCompletion(std::span<const OptionRow> table,
                          const FileEndings& endings) {
  const std::vector<CompletedOption> options = CompletedOptions(table);
  std::string entries;
  for (const CompletedOption& option : options) {
    // Brackets bound the description in an _arguments spec, a colon separates its fields, and a
    // quote or backslash would disturb the quoted string, so all of these are removed.
    const std::string description =
        "[" + Plain(option.description, "[]:'\\") + "]";
    // A lone space as the action tells _arguments that a value is expected but has no suggestions.
    const std::string words = option.words.empty()
                                  ? std::string(" ")
                                  : "(" + Joined(option.words, " ") + ")";
    for (const std::string& name : option.names) {
      // "--" ends the options by itself.
      if (name == "--") continue;
      const bool is_long = name.size() > 2;
      std::string entry = name;
      // "=" lets the value follow in the same word or the next, "=-" only in the same word, and
      // the double colon marks it optional. This matches the parser, which takes the next argument
      // only for a required value.
      if (option.takes == Takes::kValue && is_long) {
        entry.append("=").append(description).append(":value:").append(words);
      } else if (option.takes == Takes::kOptionalValue && is_long) {
        entry.append("=-").append(description).append("::value:").append(words);
      } else {
        entry += description;
      }
      entries += "  '" + entry + "' \\\n";
    }
  }
  std::string modes;
  for (const std::string_view mode : kPictureModes) {
    // (I) gives the index of the last matching word, or 0 for none, and (|=*) accepts the name
    // bare or with a value. Each term starts with || because the template opens the condition with
    // 0.
    modes += " || ${words[(I)" + std::string(mode) + "(|=*)]}";
  }
  // The piece that holds the glob uses the delimiter zsh because its text contains )" and would
  // end a plain raw string there. The entries end in line continuations, so the file spec has to
  // follow them.
  return R"(#compdef morvane
# zsh completion for morvane: its options, their values and the files it
# converts. Made from morvane's option table by the build.
local -a endings
endings=()" +
         Joined(endings.bitmaps, " ") +
         R"()
if (( ${words[(I))" +
         std::string(kToPng) + R"(]} )); then
  endings=()" +
         Joined(endings.screen_files, " ") + R"()
elif (( 0)" +
         modes +
         R"( )); then
  endings=()" +
         Joined(endings.pictures, " ") + R"()
fi
if (( ${words[(I))" +
         std::string(kScreens) + R"(]} )); then
  endings+=()" +
         Joined(endings.screens, " ") + R"zsh()
fi
local glob="*.(#i)(${(j:|:)endings})"
_arguments -S \
)zsh" + entries +
         R"(  '*:file:_files -g "$glob"'
)";
}

std::string FishCompletion(std::span<const OptionRow> table,
                           const FileEndings& endings) {
  const std::vector<CompletedOption> options = CompletedOptions(table);
  std::string lines;
  std::string word_forms;
  for (const CompletedOption& option : options) {
    const std::string description =
        " -d '" + Plain(option.description, "'\\") + "'";
    for (const std::string& name : option.names) {
      if (name == "--") continue;
      std::string line = "complete -c morvane";
      if (name.size() == 2) {
        line += " -s " + name.substr(1);
      } else {
        line += " -l " + name.substr(2);
      }
      if (option.takes == Takes::kValue) {
        line += " -x";
        if (!option.words.empty()) {
          line += " -a '" + Joined(option.words, " ") + "'";
        }
      } else if (option.takes == Takes::kOptionalValue) {
        // An optional value is offered as a whole word such as "--zx0=classic". The option's own
        // line gets no -x, so the bare name stays complete without a value.
        for (const std::string& word : option.words) {
          if (!word_forms.empty()) word_forms += ' ';
          word_forms.append(name).append("=").append(word);
        }
      }
      lines += line + description + "\n";
    }
  }
  std::string modes;
  for (const std::string_view mode : kPictureModes) {
    if (!modes.empty()) modes += '|';
    // The regex in the template supplies the leading "--", giving ^--(colour|color|mono)(=|$),
    // whose end keeps a longer name that merely starts alike from matching.
    modes += std::string(mode.substr(2));
  }
  // The plain -f turns off fish's own file suggestions so that __morvane_files decides which files
  // appear. It reads the tokens before the cursor, so a mode typed after it does not count.
  // Directories are listed whatever their ending, with a '/' so that completion can go on inside
  // them.
  return R"(# fish completion for morvane: its options, their values and the files
# it converts. Made from morvane's option table by the build.
function __morvane_files
    set -l tokens (commandline -opc)
    set -l endings )" +
         Joined(endings.bitmaps, " ") + R"(
    if contains -- )" +
         std::string(kToPng) + R"( $tokens
        set endings )" +
         Joined(endings.screen_files, " ") + R"(
    else if string match -qr -- '^--()" +
         modes + R"()(=|$)' $tokens
        set endings )" +
         Joined(endings.pictures, " ") + R"(
    end
    if contains -- )" +
         std::string(kScreens) + R"( $tokens
        set -a endings )" +
         Joined(endings.screens, " ") + R"(
    end
    set -l pattern '\.('(string join '|' -- $endings)')$'
    set -l token (commandline -ct)
    for path in $token*
        if test -d $path
            echo $path/
        else if string match -qri -- $pattern $path
            echo $path
        end
    end
end

complete -c morvane -f
complete -c morvane -n 'not string match -q -- "-*" (commandline -ct)' -a '(__morvane_files)'
complete -c morvane -n 'string match -q -- "--*" (commandline -ct)' -a ')" +
         word_forms + R"('
)" + lines;
}

}  // namespace morvane::options
