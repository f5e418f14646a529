/*
 * Describes the command-line options as a constant table and hands out a read-only view of it;
 * nothing here walks the arguments. Each row joins an option's written form to an effect, a lambda
 * that stores the request in the OptionParse it is given and returns false to refuse a value.
 * Options of words carry a list whose enum values travel as ints and are cast back in the effect.
 * Rules name other rows by their written text, so renaming an option means changing those strings
 * too. Rows of one setting write the same field, so a later one overwrites an earlier one.
 */
#include "options/option_table.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "spectrum/screen_geometry.hpp"
#include "spectrum/tape_image.hpp"

namespace morvane::options {
namespace {

using Action = ProgramArguments::Action;

// Settings that more than one row gives: the last given is in force.
enum Setting : int { kPictureMode, kZx0Version, kProgress };

// BYTE: decimal, or hex after "0x", 0 to 255.
std::optional<std::uint8_t> ParseByte(std::string_view text) {
  int base = 10;
  if (text.starts_with("0x") || text.starts_with("0X")) {
    base = 16;
    text.remove_prefix(2);
  }
  // Tested after the prefix is taken off, so that "0x" with no digits is refused like an empty
  // text instead of reading as 0.
  if (text.empty()) return std::nullopt;
  unsigned value = 0;
  for (const char c : text) {
    unsigned digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      // Signs, spaces and hex letters without the prefix end here: "3F" is refused, "0x3F" is 63.
      return std::nullopt;
    }
    // "0x38" goes 3, then 3 * 16 + 8 = 56.
    value = value * static_cast<unsigned>(base) + digit;
    // Testing after each digit also keeps the sum from overflowing, however long the text: the
    // value before a step is at most 255, so the step gives at most 255 * 16 + 15 = 4095. Leading
    // zeros do no harm; "000255" is 255.
    if (value > 255) return std::nullopt;
  }
  return static_cast<std::uint8_t>(value);
}

// N of --jobs: decimal, 1 to kMostJobs.
constexpr int kMostJobs = 256;
// Reads digits alone, with no sign, space or hex form. The limit is also written out as 256 in the
// value_rule of the --jobs row, so the two must change together.
std::optional<int> ParseJobs(std::string_view text) {
  if (text.empty()) return std::nullopt;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    // Stopping at the first value past the limit bounds the next step to 256 * 10 + 9 = 2569,
    // which an int holds. "257" goes 2, 25, 257 and is refused at its last digit.
    if (value > kMostJobs) return std::nullopt;
  }
  // A jobs count of 0 in ProgramArguments means one for each processor, so a typed "0" or "00"
  // must not pass as a number of jobs.
  if (value == 0) return std::nullopt;
  return value;
}

// Turns an enum value into the plain int of OptionWord, so that lists for different enums have one
// type. The enum's identity is lost here: the effect that reads the number has to cast it back to
// the enum its row's list was built from, and the compiler does not check that they agree.
template <typename Enum>
constexpr OptionWord Word(std::string_view word, Enum value) {
  return {word, static_cast<int>(value)};
}

// The rows keep a span over this array, not a copy, so it has to live as long as the table; at
// namespace scope it does.
constexpr std::array kIncludeWords = {
    Word("asm", convert::IncludeLanguage::kAssembler),
    Word("c", convert::IncludeLanguage::kC),
};
constexpr std::array kDitherWords = {
    Word("none", spectrum::Dither::kNone),
    Word("floyd-steinberg", spectrum::Dither::kFloydSteinberg),
    Word("atkinson", spectrum::Dither::kAtkinson),
    Word("ordered", spectrum::Dither::kOrdered),
};
constexpr std::array kFitWords = {
    Word("pad", picture::FitMode::kPad),
    Word("crop", picture::FitMode::kCrop),
    Word("stretch", picture::FitMode::kStretch),
};
// Nothing in the list marks a default. The row's help names one in words, and when the option is
// not given its effect does not run and the field keeps its initial value.
constexpr std::array kBrightWords = {
    Word("auto", spectrum::BrightMode::kAuto),
    Word("off", spectrum::BrightMode::kOff),
    Word("on", spectrum::BrightMode::kOn),
};

// What --to-png cannot go with: everything that makes a screen.
constexpr std::string_view kScreenOptions =
    "--attributes --tap --tap-name --include --screens --colour "
    "--colour=exact --mono --dither --fit --bright";
// Both colour forms are listed because IsOneOf matches a kWord row by its full NAME=WORD text;
// "--colour" alone would not cover "--colour=exact".
constexpr std::string_view kPictureModes = "--colour --colour=exact --mono";

constexpr std::string_view kOneKind =
    "a screen is either in colour or monochrome";
constexpr std::string_view kOwnAttributes =
    "a colour screen has an attribute of its own in every cell";
constexpr std::string_view kAsItIs = "an exact picture is converted as it is";
// With no `when`, the need holds whichever mode is chosen. It is shared by --dither, --fit and
// --bright.
constexpr OptionRule kNeedsPictureMode = {
    kPictureModes, "it tells how a picture of any kind is converted"};

// Returns a reference into `parse`, so assigning through it changes the arguments being built.
convert::ConversionOptions& Conversion(OptionParse& parse) {
  return parse.arguments.conversion;
}

// std::to_array takes the row count from the list, so adding a row needs no number changed. Fields
// a row leaves out keep OptionRow's defaults, and those it names must follow the order of their
// declaration. The lambdas capture nothing, which is what lets them convert to the function
// pointer OptionEffect.
constexpr std::array kOptions =
    std::to_array<OptionRow>({
        {.name = "--attributes",
         .value = OptionValue::kOptional,
         .value_name = "BYTE",
         .value_rule = "BYTE must be 0 to 255, in decimal or as 0x hex",
         .effect =
             [](OptionParse& parse, const GivenValue& value) {
               // `given` separates the bare option from one with an empty value: the first takes
               // the plain attribute, the second goes to ParseByte and is refused.
               const std::optional<std::uint8_t> byte =
                   value.given ? ParseByte(value.text)
                               : spectrum::kPlainAttribute;
               // Stored before it is judged: a refused BYTE assigns the empty result, and the
               // false returned below reports it.
               Conversion(parse).attributes = byte;
               return byte.has_value();
             },
         .help = "append 768 attribute bytes, each BYTE (0 to "
                 "255, decimal or 0x hex; 0x38, black ink on "
                 "white paper, without it), making the "
                 "6912-byte .scr of emulators"},
        {.name = "--tap",
         .effect =
             [](OptionParse& parse, const GivenValue&) {
               Conversion(parse).tap = true;
               return true;
             },
         .help = "also write NAME.tap beside the .scr: a tape "
                 "that loads the screen (always the 6912-byte "
                 "form) with LOAD \"\""},
        {.name = "--tap-name",
         .value = OptionValue::kRequired,
         .value_name = "TEXT",
         .value_rule = "TEXT must be 1 to 10 printable ASCII characters",
         .effect =
             [](OptionParse& parse, const GivenValue& value) {
               // Checked before anything is stored, so a refused name leaves both the tape flag
               // and the name as they were.
               if (!spectrum::IsValidTapeName(value.text)) return false;
               // A name alone asks for the tape. The --tap effect does not touch the name, so the
               // two options can come in either order.
               Conversion(parse).tap = true;
               Conversion(parse).tap_name = value.text;
               return true;
             },
         .help = "the name in the tape's headers, 1 to 10\n"
                 "printable ASCII characters (default: the\n"
                 "source's base name, cut to 10); implies --tap\n"},
        {.name = "--zx0",
         .effect =
             [](OptionParse& parse, const GivenValue&) {
               // Shares its field and its setting with the classic row: after "--zx0
               // --zx0=classic" the field holds kClassic, and in the other order kV2.
               Conversion(parse).zx0 = spectrum::Zx0Version::kV2;
               return true;
             },
         .setting = kZx0Version,
         .help = "also write NAME.scr.zx0: the .scr compressed\n"
                 "with ZX0 (version 2; classic: version 1)\n"},
        {.name = "--zx0",
         .value = OptionValue::kWord,
         .value_name = "classic",
         .value_rule = "version 1 of the format",
         .effect =
             [](OptionParse& parse, const GivenValue&) {
               // The word is part of the row's own form, so there is no value to look at here.
               Conversion(parse).zx0 = spectrum::Zx0Version::kClassic;
               return true;
             },
         .setting = kZx0Version},
        {.name = "--include",
         .value = OptionValue::kRequired,
         .value_name = "LANGUAGE",
         .words = kIncludeWords,
         .effect =
             [](OptionParse& parse, const GivenValue& value) {
               // `word` is the number stored beside the matched entry of kIncludeWords, so the
               // cast gives back the enum value put in there: "c" comes back as kC.
               Conversion(parse).include =
                   static_cast<convert::IncludeLanguage>(value.word);
               return true;
             },
         .help = "also write the screen as source text for a "
                 "build: asm, NAME.scr.asm (DEFB lines); c, "
                 "NAME.scr.h (a C array); with --zx0, of the "
                 ".scr.zx0 (NAME.scr.zx0.asm, NAME.scr.zx0.h)"},
        {.name = "--screens",
         .effect =
             [](OptionParse& parse, const GivenValue&) {
               Conversion(parse).screens = true;
               return true;
             },
         .help = "also list .scr screen files ({screen file sizes}), shown in "
                 "their colours beside "
                 "the list, and turn each one chosen, as each "
                 "FILE named NAME.scr, into its picture "
                 "NAME.scr.png as --to-png does"},
        {.name = "--terminal-colours",
         .alias = "--terminal-colors",
         .effect =
             [](OptionParse& parse, const GivenValue&) {
               Conversion(parse).terminal_colours = true;
               return true;
             },
         .help = "show the list in the terminal's own sixteen colours, as "
                 "its theme has them, where it could show the PC's"},
        {.name = "--to-png",
         .effect =
             [](OptionParse& parse, const GivenValue&) {
               // --help and --version write this same field, so one of them read after --to-png
               // replaces the action.
               parse.arguments.action = Action::kToPng;
               return true;
             },
         // --zx0=classic tells how to read .zx0 FILEs; --zx0 would tell
         // nothing.
         .excludes = {{{kScreenOptions,
                        "it takes screen FILEs and writes only their pictures"},
                       {"--zx0",
                        "a .zx0 FILE is read as version 2 without it "
                        "(--zx0=classic reads version 1)"}}},
         .needs_file = true,
         .file_reason = "the screen files to turn into pictures",
         .help = "read each FILE as a screen file ({screen file sizes}, "
                 "or a NAME.zx0 compressed with ZX0) and "
                 "write its picture to FILE.png; goes with "
                 "none of the options above or below but "
                 "--zx0=classic, which reads a .zx0 as version 1"},
        {.name = "--quiet",
         .effect =
             [](OptionParse& parse, const GivenValue&) {
               parse.arguments.quiet = true;
               return true;
             },
         .needs_file = true,
         .help = "print only problems (needs FILE)"},
        {.name = "--summary",
         .effect =
             [](OptionParse& parse, const GivenValue&) {
               parse.arguments.summary = true;
               return true;
             },
         .needs_file = true,
         .help = "end with a line on standard error of how many "
                 "FILEs converted, were skipped and failed (also with "
                 "--quiet; needs FILE)"},
        {.name = "--jobs",
         .short_name = 'j',
         .value = OptionValue::kRequired,
         .value_name = "N",
         .value_rule = "N must be a whole number from 1 to 256",
         .effect =
             [](OptionParse& parse, const GivenValue& value) {
               const std::optional<int> jobs = ParseJobs(value.text);
               // A refused N leaves the count untouched; reading `*jobs` without the test would be
               // undefined for an empty result.
               if (jobs) parse.arguments.jobs = *jobs;
               return jobs.has_value();
             },
         .needs_file = true,
         .help = "convert N files at once (default: one for each "
                 "processor the program may run on; 1, one after "
                 "another); the lines and the files are the same "
                 "(needs FILE)"},
        {.name = "--progress",
         .effect =
             [](OptionParse& parse, const GivenValue&) {
               // Three rows write this field under one setting, so "--progress --no-progress" ends
               // as kOff.
               parse.arguments.progress = ProgramArguments::Progress::kOn;
               return true;
             },
         .setting = kProgress,
         .needs_file = true,
         .help = "show a line on standard error while FILEs convert, "
                 "redrawn in place and erased at the end; auto: only "
                 "where standard error is a terminal and standard output "
                 "is not, or with --quiet (needs FILE)"},
        {.name = "--progress",
         .value = OptionValue::kWord,
         .value_name = "auto",
         .value_rule = "shown only where standard error is a terminal",
         .effect =
             [](OptionParse& parse, const GivenValue&) {
               // Records the wish alone; the streams are not looked at here.
               parse.arguments.progress = ProgramArguments::Progress::kAuto;
               return true;
             },
         .setting = kProgress,
         .needs_file = true},
        {.name = "--no-progress",
         .effect =
             [](OptionParse& parse, const GivenValue&) {
               // kOff is also the field's initial value, so this row matters when it follows
               // another progress option, whose choice it takes back.
               parse.arguments.progress = ProgramArguments::Progress::kOff;
               return true;
             },
         .setting = kProgress,
         .needs_file = true,
         .help = "never show that line (needs FILE)"},
        {.name = "--",
         .effect =
             [](OptionParse& parse, const GivenValue&) {
               // After this, "--tap" in "-- --tap" is the name of a file.
               parse.options_ended = true;
               return true;
             },
         .help = "end of options: every later argument is a FILE\n"},
        {.name = "--help",
         .short_name = 'h',
         .effect =
             [](OptionParse& parse, const GivenValue&) {
               // Changes the action but clears nothing set earlier: after "--tap --help" the tape
               // flag is still set beside kHelp.
               parse.arguments.action = Action::kHelp;
               parse.finished = true;
               return true;
             },
         .help = "print this text and exit"},
        {.name = "--version",
         .effect =
             [](OptionParse& parse, const GivenValue&) {
               parse.arguments.action = Action::kVersion;
               parse.finished = true;
               return true;
             },
         .help = "print the version and exit"},
        {.name = "--colour",
         .alias = "--color",
         .effect =
             [](OptionParse& parse, const GivenValue&) {
               // The clash with --mono is written on the colour rows and on the --mono row,
               // because it is tested when an option is given, against those before it; one side
               // alone would miss one order. The shared setting would otherwise let the later mode
               // quietly replace the earlier. The two colour forms do not exclude each other, so
               // there the last one stands.
               Conversion(parse).mode = convert::PictureMode::kColour;
               return true;
             },
         .setting = kPictureMode,
         .excludes_at_once = {"--mono", kOneKind},
         .excludes = {{{"--attributes", kOwnAttributes}}},
         .section = HelpSection::kAnyPicture,
         .help = "a colour screen of 6912 bytes, an ink, a "
                 "paper and BRIGHT for each 8x8 cell, the "
                 "picture fitted into 256x192"},
        {.name = "--colour",
         .alias = "--color",
         .value = OptionValue::kWord,
         .value_name = "exact",
         .value_rule = "{}=exact: only a picture a Spectrum shows as it is",
         .effect =
             [](OptionParse& parse, const GivenValue&) {
               // This mode meets the need of --dither and --fit for a picture mode, so refusing
               // them falls to the excludes below. --bright is not among them.
               Conversion(parse).mode = convert::PictureMode::kExactColour;
               return true;
             },
         .setting = kPictureMode,
         .excludes_at_once = {"--mono", kOneKind},
         .excludes = {{{"--attributes", kOwnAttributes},
                       {"--dither", kAsItIs},
                       {"--fit", kAsItIs}}},
         .section = HelpSection::kAnyPicture,
         .help = "only a 256x192 picture a Spectrum shows as "
                 "it is, converted losslessly; any other is "
                 "refused, naming each cell that breaks the "
                 "rules"},
        {.name = "--mono",
         .effect =
             [](OptionParse& parse, const GivenValue&) {
               Conversion(parse).mode = convert::PictureMode::kMono;
               return true;
             },
         .setting = kPictureMode,
         .excludes_at_once = {"--colour --colour=exact", kOneKind},
         .section = HelpSection::kAnyPicture,
         .help = "a monochrome screen (6912 bytes with "
                 "--attributes, whose ink and paper it uses)"},
        {.name = "--dither",
         .value = OptionValue::kRequired,
         .value_name = "METHOD",
         .words = kDitherWords,
         .effect =
             [](OptionParse& parse, const GivenValue& value) {
               // Given alone, --dither fails its need of a picture mode. With --colour=exact the
               // need is met, but that row's own rule refuses the pair.
               Conversion(parse).dither =
                   static_cast<spectrum::Dither>(value.word);
               return true;
             },
         .needs = {{kNeedsPictureMode}},
         .section = HelpSection::kAnyPicture,
         .help = "none, floyd-steinberg (the default), atkinson\n"
                 "or ordered\n"},
        {.name = "--fit",
         .value = OptionValue::kRequired,
         .value_name = "HOW",
         .words = kFitWords,
         .effect =
             [](OptionParse& parse, const GivenValue& value) {
               Conversion(parse).fit =
                   static_cast<picture::FitMode>(value.word);
               return true;
             },
         .needs = {{kNeedsPictureMode}},
         .section = HelpSection::kAnyPicture,
         .help = "pad (the default: the whole picture, on "
                 "black), crop (the screen filled, the centre "
                 "kept) or stretch"},
        {.name = "--bright",
         .value = OptionValue::kRequired,
         .value_name = "WHEN",
         .words = kBrightWords,
         .effect =
             [](OptionParse& parse, const GivenValue& value) {
               // With --colour, the first need is met and the second does not apply, as its `when`
               // names --mono. "--mono --bright=on" fails the second until one of its three rows
               // is added. --tap-name is listed beside --tap because rules look at the rows given,
               // not at the tape flag both set.
               Conversion(parse).bright =
                   static_cast<spectrum::BrightMode>(value.word);
               return true;
             },
         // A monochrome screen's BRIGHT is its attribute byte's: one written
         // into the .scr or the .tap's screen.
         .needs = {{kNeedsPictureMode,
                    {"--attributes --tap --tap-name",
                     "a monochrome screen has BRIGHT only in an attribute byte",
                     "--mono"}}},
         .section = HelpSection::kAnyPicture,
         .help =
             "auto (the default: each cell chooses), off "
             "or on; with --mono, which needs --attributes or --tap for it, "
             "off and on clear and set the attribute byte's BRIGHT"},
    });

}  // namespace

// The view points at a constant array of static lifetime, so callers may keep it for the whole
// run; its order is the order of the rows above.
std::span<const OptionRow> MorvaneOptions() { return kOptions; }

}  // namespace morvane::options
