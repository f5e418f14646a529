/*
 * Lays out the --help text from the option table. UsageText joins fixed paragraphs with the
 * entries of each section and the examples. For each row HelpEntries gets a label from HelpLabel,
 * fills facts into the help and passes it to Wrapped, which also sets the paragraphs and the
 * examples' descriptions. The functions keep no state; Wrapped ends its result with a newline, so
 * callers add another only where they want a blank line.
 */
#include "options/help_text.hpp"

#include "options/option_table.hpp"
#include "picture/picture_file.hpp"
#include "spectrum/screen_picture.hpp"

namespace morvane::options {
namespace {

// The column where an option's help begins, after "  LABEL  ".
constexpr std::size_t kHelpColumn = 23;

// An option's help with the facts it names filled in, each written once
// where it is kept.
std::string WithFacts(std::string_view help) {
  constexpr std::string_view kSizes = "{screen file sizes}";
  std::string filled(help);
  for (std::size_t at = filled.find(kSizes); at != std::string::npos;
       at = filled.find(kSizes, at)) {
    filled.replace(at, kSizes.size(), spectrum::kScreenFileSizes);
    // The search goes on after the inserted text, so that text is not itself searched for the
    // mark.
    at += spectrum::kScreenFileSizes.size();
  }
  return filled;
}

// `text` set by hand, each line ended by "\n", kept as written even past
// kHelpWidth: the entries whose lines were set so before --help was wrapped
// from the table, and keep their bytes.
std::string ByHand(std::string_view text, std::size_t indent) {
  std::string lines;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    // The first line gets no indent because the caller has already filled the columns before it. A
    // text that ends in "\n" gives no extra empty line.
    if (at != 0) lines += std::string(indent, ' ');
    lines += text.substr(at, end - at);
    lines += '\n';
    at = end + 1;
  }
  return lines;
}

// Prose paragraphs of --help, wrapped as the options' help is.
std::string Paragraph(std::string_view text) { return Wrapped(text, 0, 0); }

}  // namespace

std::string Wrapped(std::string_view text, std::size_t first_column,
                    std::size_t indent) {
  if (text.find('\n') != std::string_view::npos) return ByHand(text, indent);
  std::string wrapped;
  std::size_t column = first_column;
  bool line_empty = true;
  for (std::size_t at = 0; at <= text.size();) {
    std::size_t end = text.find(' ', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view word = text.substr(at, end - at);
    // A word stays on the line if it ends at column 66 or before: at column 60 a space and 5
    // letters just fit, 6 letters wrap. A word longer than a line is not split, since a fresh line
    // takes its first word without this test.
    if (!line_empty && column + 1 + word.size() > kHelpWidth) {
      wrapped += "\n" + std::string(indent, ' ');
      column = indent;
      line_empty = true;
    }
    if (!line_empty) {
      wrapped += ' ';
      ++column;
    }
    wrapped += word;
    column += word.size();
    line_empty = false;
    at = end + 1;
  }
  return wrapped + "\n";
}

std::string HelpLabel(std::span<const OptionRow> table, std::size_t row) {
  const OptionRow& option = table[row];
  std::string label;
  if (option.short_name != '\0') {
    label = std::string{'-', option.short_name} + ", ";
  }
  label += option.name;
  switch (option.value) {
    case OptionValue::kNone:
      if (!option.alias.empty()) label += ", " + std::string(option.alias);
      // Word rows without help are shown in the bare row's label, one bracket for each; those with
      // help get an entry of their own.
      for (const OptionRow& other : table) {
        if (other.name == option.name && other.value == OptionValue::kWord &&
            other.help.empty()) {
          label += "[=" + std::string(other.value_name) + "]";
        }
      }
      break;
    case OptionValue::kWord:
      // The empty label tells HelpEntries to leave the row out.
      if (option.help.empty()) return {};
      label += "=" + std::string(option.value_name);
      break;
    case OptionValue::kOptional:
      label += "[=" + std::string(option.value_name) + "]";
      break;
    case OptionValue::kRequired:
      label += "=" + std::string(option.value_name);
      break;
  }
  return label;
}

std::string HelpEntries(std::span<const OptionRow> table, HelpSection section) {
  std::string entries;
  for (std::size_t row = 0; row < table.size(); ++row) {
    if (table[row].section != section) continue;
    const std::string label = HelpLabel(table, row);
    if (label.empty()) continue;
    std::string line = "  " + label + "  ";
    // A label of 19 characters makes 2 + 19 + 2 = 23 and still shares the line with its help. One
    // of 20 is put on a line of its own, and the help starts at column 23 on the next.
    if (line.size() > kHelpColumn) {
      entries += "  " + label + "\n";
      line.clear();
    }
    line.resize(kHelpColumn, ' ');
    entries +=
        line + Wrapped(WithFacts(table[row].help), kHelpColumn, kHelpColumn);
  }
  return entries;
}

std::string UsageText() {
  const std::span<const OptionRow> options = MorvaneOptions();
  return "Usage: morvane [OPTIONS] FILE...\n"
         "       morvane [OPTIONS]\n"
         "       morvane --to-png FILE...\n" +
         Paragraph(
             "Turns 256x192 monochrome bitmaps, or with --colour or "
             "--mono any picture, into ZX Spectrum screen files.") +
         "\n" +
         Paragraph(
             "Each FILE is converted into NAME.scr beside it: the 6144 "
             "bytes of a Spectrum display file. Without FILE morvane "
             "shows a full-screen list of the current directory to "
             "choose files from, and converts them with the same "
             "options.") +
         "\n" + HelpEntries(options, HelpSection::kScreenFiles) + "\n" +
         Paragraph("Any picture (" + picture::PictureFormatNames() +
                   ", of any size; the list shows them all):") +
         HelpEntries(options, HelpSection::kAnyPicture) + "\n" +
         Paragraph(
             "Exit status: 0 when every FILE was converted, 1 when any "
             "was rejected or failed, 2 for a usage error.") +
         "\n" + Examples();
}

std::string Examples() {
  std::string text = "Examples:\n";
  for (const HelpExample& example : kHelpExamples) {
    // The 6 spaces are written here, so Wrapped is told that 6 columns are already used and
    // indents later lines to match.
    text += "  morvane " + std::string(example.arguments) + "\n" +
            std::string(6, ' ') + Wrapped(example.what, 6, 6);
  }
  return text;
}

}  // namespace morvane::options
