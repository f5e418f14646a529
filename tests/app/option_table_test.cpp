/*
 * Holds the option table to its visible results: the text of --help byte for byte, and the status
 * and messages of command lines run whole through RunInProcess. One test walks the table itself
 * and looks up the names its rules use. The later tests give a small table of their own to
 * ParseOptions and HelpEntries, to reach short names and labels too long for their column, and the
 * last one takes Wrapped by itself. Wording and order both count: a reordered check can change
 * which of two faults is told.
 */
#include "options/option_table.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "app/command_line.hpp"
#include "app/in_process_run.hpp"
#include "options/help_text.hpp"
#include "options/option_parser.hpp"
#include "support/temp_dir.hpp"

namespace morvane::options {
namespace {

using testing::Result;
using testing::RunInProcess;
using testing::TempDir;

// --help, every byte: as it was before the option table wrote it, but for
// the 7040-byte screen --to-png reads, --bright's need with --mono, and
// what came since: -h, --summary, --progress and the examples.
constexpr std::string_view kHelp = R"(Usage: morvane [OPTIONS] FILE...
       morvane [OPTIONS]
       morvane --to-png FILE...
Turns 256x192 monochrome bitmaps, or with --colour or --mono any
picture, into ZX Spectrum screen files.

Each FILE is converted into NAME.scr beside it: the 6144 bytes of
a Spectrum display file. Without FILE morvane shows a full-screen
list of the current directory to choose files from, and converts
them with the same options.

  --attributes[=BYTE]  append 768 attribute bytes, each BYTE (0 to
                       255, decimal or 0x hex; 0x38, black ink on
                       white paper, without it), making the
                       6912-byte .scr of emulators
  --tap                also write NAME.tap beside the .scr: a tape
                       that loads the screen (always the 6912-byte
                       form) with LOAD ""
  --tap-name=TEXT      the name in the tape's headers, 1 to 10
                       printable ASCII characters (default: the
                       source's base name, cut to 10); implies --tap
  --zx0[=classic]      also write NAME.scr.zx0: the .scr compressed
                       with ZX0 (version 2; classic: version 1)
  --include=LANGUAGE   also write the screen as source text for a
                       build: asm, NAME.scr.asm (DEFB lines); c,
                       NAME.scr.h (a C array); with --zx0, of the
                       .scr.zx0 (NAME.scr.zx0.asm, NAME.scr.zx0.h)
  --screens            also list .scr screen files (6144, 6912 or
                       7040 bytes), shown in their colours beside
                       the list, and turn each one chosen, as each
                       FILE named NAME.scr, into its picture
                       NAME.scr.png as --to-png does
  --terminal-colours, --terminal-colors
                       show the list in the terminal's own sixteen
                       colours, as its theme has them, where it
                       could show the PC's
  --to-png             read each FILE as a screen file (6144, 6912
                       or 7040 bytes, or a NAME.zx0 compressed
                       with ZX0) and write its picture to
                       FILE.png; goes with none of the options
                       above or below but --zx0=classic, which
                       reads a .zx0 as version 1
  --quiet              print only problems (needs FILE)
  --summary            end with a line on standard error of how
                       many FILEs converted, were skipped and
                       failed (also with --quiet; needs FILE)
  -j, --jobs=N         convert N files at once (default: one for
                       each processor the program may run on; 1,
                       one after another); the lines and the files
                       are the same (needs FILE)
  --progress[=auto]    show a line on standard error while FILEs
                       convert, redrawn in place and erased at the
                       end; auto: only where standard error is a
                       terminal and standard output is not, or
                       with --quiet (needs FILE)
  --no-progress        never show that line (needs FILE)
  --                   end of options: every later argument is a FILE
  -h, --help           print this text and exit
  --version            print the version and exit

Any picture (BMP, PNG, GIF or JPEG, of any size; the list shows
them all):
  --colour, --color    a colour screen of 6912 bytes, an ink, a
                       paper and BRIGHT for each 8x8 cell, the
                       picture fitted into 256x192
  --colour=exact       only a 256x192 picture a Spectrum shows as
                       it is, converted losslessly; any other is
                       refused, naming each cell that breaks the
                       rules
  --mono               a monochrome screen (6912 bytes with
                       --attributes, whose ink and paper it uses)
  --dither=METHOD      none, floyd-steinberg (the default), atkinson
                       or ordered
  --fit=HOW            pad (the default: the whole picture, on
                       black), crop (the screen filled, the centre
                       kept) or stretch
  --bright=WHEN        auto (the default: each cell chooses), off
                       or on; with --mono, which needs
                       --attributes or --tap for it, off and on
                       clear and set the attribute byte's BRIGHT

Exit status: 0 when every FILE was converted, 1 when any was
rejected or failed, 2 for a usage error.

Examples:
  morvane --colour --tap photo.jpg
      a photograph into photo.scr and photo.tap, a tape to load
  morvane --colour --zx0 --include=asm logo.png
      logo.scr and, to build in, logo.scr.zx0 and logo.scr.zx0.asm
  morvane --to-png *.scr
      each screen file back into a picture, NAME.scr.png
)";

// The comparison covers spaces and line ends too. The raw string starts right after its opening
// bracket and ends with a line end, so UsageText() must begin with Usage: and close with exactly
// one newline. An option's help changed in the table has to be changed in kHelp as well.
TEST(OptionTableTest, HelpIsTheTextOfOld) { EXPECT_EQ(UsageText(), kHelp); }

// Every option alone and in the combinations the tests and README show, and
// where two faults meet, which one is told: the usage errors and statuses
// as they were before the option table read them. FILE ("f.bmp") is not
// there: a command line that parses is told "File not found", status 1.
TEST(OptionTableTest, UsageErrorsAreThoseOfOld) {
  // Marks a row that expects the whole of UsageText() on standard output. It cannot be taken for a
  // real message, as each of those in the table starts with morvane: and ends with a line end.
  const std::string kHelpOut = "help";
  const std::string kVersionOut = "version";
  // Command lines are judged in stages, which the rows with two faults pin down. Reading goes from
  // left to right and stops at the first unknown option, bad value, or clash of colour with
  // --mono. --help or --version, once reached, also ends it: --frobnicate before --help is an
  // error, after it is never told. The other clashes and the needs are looked at when all has been
  // read, so --dither=none --help prints the help. A missing FILE comes last: --quiet
  // --dither=none is told about --dither.
  struct Case {
    // Where an option is given twice the last one holds: --zx0 --zx0=classic --to-png is accepted
    // and fails only for want of the file, while the other order is refused. In the same way
    // --colour=exact --dither=none --colour parses, because plain --colour allows --dither. Beside
    // --to-png the message names the colour option as it was last written, be it --colour or
    // --colour=exact.
    std::vector<std::string> args;
    // 2 is a command line refused before anything is converted, 0 the help or the version. The
    // rows with 1 matter as well: they prove that the line was accepted, since the missing file is
    // told only after the options have passed. After -- even --help is a FILE, and it is missing
    // too.
    int status;
    // Values are echoed in a changed form where they hold odd characters. ESC becomes U+2190, a
    // tab U+25CB, and a combining accent that starts a value is given U+25CC to sit on, though not
    // in the messages of --attributes and --colour. A value given as the next argument is echoed
    // joined by an equals sign, so --tap-name ABCDEFGHIJK reads as --tap-name=ABCDEFGHIJK.
    std::string err;  // or kHelpOut, kVersionOut for their text on stdout
  };
  // Several clashes at once are told in a fixed order. With --to-png it is the last one given, so
  // --attributes --tap names --tap and the reverse names --attributes; but --zx0 gives way to
  // --tap wherever it stands. Needs and the limits of --colour=exact do not go by the command
  // line: --dither is told before --fit in either order. Among single faults, 99999999999999999999
  // is too large even for 64 bits, ABCDEFGHIJK has 11 characters, and an empty value after an
  // equals sign is not the same as none.
  const std::vector<Case> kCases = {
      {{"--frobnicate", "f.bmp"},
       2,
       "morvane: unknown option: --frobnicate\nTry 'morvane --help' for more "
       "information.\n"},
      {{"-q", "f.bmp"},
       2,
       "morvane: unknown option: -q\nTry 'morvane --help' for more "
       "information.\n"},
      {{"--mono=x", "f.bmp"},
       2,
       "morvane: unknown option: --mono=x\nTry 'morvane --help' for more "
       "information.\n"},
      {{"--quiet=1", "f.bmp"},
       2,
       "morvane: unknown option: --quiet=1\nTry 'morvane --help' for more "
       "information.\n"},
      {{"--tap=1", "f.bmp"},
       2,
       "morvane: unknown option: --tap=1\nTry 'morvane --help' for more "
       "information.\n"},
      {{"--screens=x", "f.bmp"},
       2,
       "morvane: unknown option: --screens=x\nTry 'morvane --help' for more "
       "information.\n"},
      {{"--to-png=x", "f.bmp"},
       2,
       "morvane: unknown option: --to-png=x\nTry 'morvane --help' for more "
       "information.\n"},
      {{"--help=x"},
       2,
       "morvane: unknown option: --help=x\nTry 'morvane --help' for more "
       "information.\n"},
      {{"--version=1"},
       2,
       "morvane: unknown option: --version=1\nTry 'morvane --help' for more "
       "information.\n"},
      {{"--=x", "f.bmp"},
       2,
       "morvane: unknown option: --=x\nTry 'morvane --help' for more "
       "information.\n"},
      {{"--attributesX", "f.bmp"},
       2,
       "morvane: unknown option: --attributesX\nTry 'morvane --help' for more "
       "information.\n"},
      {{"--tap-namex", "f.bmp"},
       2,
       "morvane: unknown option: --tap-namex\nTry 'morvane --help' for more "
       "information.\n"},
      {{"--zx0x", "f.bmp"},
       2,
       "morvane: unknown option: --zx0x\nTry 'morvane --help' for more "
       "information.\n"},
      {{"--colourful", "f.bmp"},
       2,
       "morvane: unknown option: --colourful\nTry 'morvane --help' for more "
       "information.\n"},
      {{"--ditherx", "f.bmp"},
       2,
       "morvane: unknown option: --ditherx\nTry 'morvane --help' for more "
       "information.\n"},
      {{"-", "--bogus"},
       2,
       "morvane: unknown option: --bogus\nTry 'morvane --help' for more "
       "information.\n"},
      {{"--bogus\x1B"
        "[31m",
        "f.bmp"},
       2,
       "morvane: unknown option: --bogus\u2190[31m\nTry 'morvane --help' for "
       "more information.\n"},
      {{"--quiet"},
       2,
       "morvane: no FILE to convert\nTry 'morvane --help' for more "
       "information.\n"},
      {{"--quiet", "--attributes", "--"},
       2,
       "morvane: no FILE to convert\nTry 'morvane --help' for more "
       "information.\n"},
      {{"--quiet", "--to-png"},
       2,
       "morvane: --to-png needs FILE...: the screen files to turn into "
       "pictures\n"},
      {{"--to-png"},
       2,
       "morvane: --to-png needs FILE...: the screen files to turn into "
       "pictures\n"},
      {{"--to-png", "--quiet"},
       2,
       "morvane: --to-png needs FILE...: the screen files to turn into "
       "pictures\n"},
      {{"--to-png", "--zx0=classic"},
       2,
       "morvane: --to-png needs FILE...: the screen files to turn into "
       "pictures\n"},
      {{"--attributes=256", "f.bmp"},
       2,
       "morvane: --attributes=256: BYTE must be 0 to 255, in decimal or as 0x "
       "hex\n"},
      {{"--attributes=300", "f.bmp"},
       2,
       "morvane: --attributes=300: BYTE must be 0 to 255, in decimal or as 0x "
       "hex\n"},
      {{"--attributes=0x", "f.bmp"},
       2,
       "morvane: --attributes=0x: BYTE must be 0 to 255, in decimal or as 0x "
       "hex\n"},
      {{"--attributes=x", "f.bmp"},
       2,
       "morvane: --attributes=x: BYTE must be 0 to 255, in decimal or as 0x "
       "hex\n"},
      {{"--attributes=", "f.bmp"},
       2,
       "morvane: --attributes=: BYTE must be 0 to 255, in decimal or as 0x "
       "hex\n"},
      {{"--attributes=-1", "f.bmp"},
       2,
       "morvane: --attributes=-1: BYTE must be 0 to 255, in decimal or as 0x "
       "hex\n"},
      {{"--attributes=0x100", "f.bmp"},
       2,
       "morvane: --attributes=0x100: BYTE must be 0 to 255, in decimal or as "
       "0x hex\n"},
      {{"--attributes=0xg", "f.bmp"},
       2,
       "morvane: --attributes=0xg: BYTE must be 0 to 255, in decimal or as 0x "
       "hex\n"},
      {{"--attributes= 5", "f.bmp"},
       2,
       "morvane: --attributes= 5: BYTE must be 0 to 255, in decimal or as 0x "
       "hex\n"},
      {{"--attributes=99999999999999999999", "f.bmp"},
       2,
       "morvane: --attributes=99999999999999999999: BYTE must be 0 to 255, in "
       "decimal or as 0x hex\n"},
      {{"--attributes=256"},
       2,
       "morvane: --attributes=256: BYTE must be 0 to 255, in decimal or as 0x "
       "hex\n"},
      {{"--attributes=\u0301", "f.bmp"},
       2,
       "morvane: --attributes=\u0301: BYTE must be 0 to 255, in decimal or as "
       "0x hex\n"},
      {{"--attributes=\x1B"
        "",
        "f.bmp"},
       2,
       "morvane: --attributes=\u2190: BYTE must be 0 to 255, in decimal or as "
       "0x hex\n"},
      {{"--tap-name=ABCDEFGHIJK", "f.bmp"},
       2,
       "morvane: --tap-name=ABCDEFGHIJK: TEXT must be 1 to 10 printable ASCII "
       "characters\n"},
      {{"--tap-name=", "f.bmp"},
       2,
       "morvane: --tap-name=: TEXT must be 1 to 10 printable ASCII "
       "characters\n"},
      {{"--tap-name=a\tb", "f.bmp"},
       2,
       "morvane: --tap-name=a\u25CBb: TEXT must be 1 to 10 printable ASCII "
       "characters\n"},
      {{"--tap-name=caf\u00E9", "f.bmp"},
       2,
       "morvane: --tap-name=caf\u00E9: TEXT must be 1 to 10 printable ASCII "
       "characters\n"},
      {{"--tap-name"},
       2,
       "morvane: --tap-name needs TEXT: TEXT must be 1 to 10 printable ASCII "
       "characters\n"},
      {{"--tap-name", "ABCDEFGHIJK", "f.bmp"},
       2,
       "morvane: --tap-name=ABCDEFGHIJK: TEXT must be 1 to 10 printable ASCII "
       "characters\n"},
      {{"--tap-name=\u0301", "f.bmp"},
       2,
       "morvane: --tap-name=\u25CC\u0301: TEXT must be 1 to 10 printable ASCII "
       "characters\n"},
      {{"--tap-name", "\u0301", "f.bmp"},
       2,
       "morvane: --tap-name=\u25CC\u0301: TEXT must be 1 to 10 printable ASCII "
       "characters\n"},
      {{"--to-png", "--attributes", "f.bmp"},
       2,
       "morvane: --to-png cannot go with --attributes: it takes screen FILEs "
       "and writes only their pictures\n"},
      {{"--attributes=7", "--to-png", "f.bmp"},
       2,
       "morvane: --to-png cannot go with --attributes: it takes screen FILEs "
       "and writes only their pictures\n"},
      {{"--to-png", "--tap", "f.bmp"},
       2,
       "morvane: --to-png cannot go with --tap: it takes screen FILEs and "
       "writes only their pictures\n"},
      {{"--tap-name=X", "--to-png", "f.bmp"},
       2,
       "morvane: --to-png cannot go with --tap-name: it takes screen FILEs and "
       "writes only their pictures\n"},
      {{"--to-png", "--include=asm", "f.bmp"},
       2,
       "morvane: --to-png cannot go with --include: it takes screen FILEs and "
       "writes only their pictures\n"},
      {{"--include=c", "--to-png", "f.bmp"},
       2,
       "morvane: --to-png cannot go with --include: it takes screen FILEs and "
       "writes only their pictures\n"},
      {{"--to-png", "--zx0", "f.bmp"},
       2,
       "morvane: --to-png cannot go with --zx0: a .zx0 FILE is read as version "
       "2 without it (--zx0=classic reads version 1)\n"},
      {{"--to-png", "--screens", "f.bmp"},
       2,
       "morvane: --to-png cannot go with --screens: it takes screen FILEs and "
       "writes only their pictures\n"},
      {{"--colour", "--to-png", "f.bmp"},
       2,
       "morvane: --to-png cannot go with --colour: it takes screen FILEs and "
       "writes only their pictures\n"},
      {{"--to-png", "--color=exact", "f.bmp"},
       2,
       "morvane: --to-png cannot go with --color=exact: it takes screen FILEs "
       "and writes only their pictures\n"},
      {{"--mono", "--to-png", "f.bmp"},
       2,
       "morvane: --to-png cannot go with --mono: it takes screen FILEs and "
       "writes only their pictures\n"},
      {{"--to-png", "--dither=none", "f.bmp"},
       2,
       "morvane: --to-png cannot go with --dither: it takes screen FILEs and "
       "writes only their pictures\n"},
      {{"--to-png", "--fit=crop", "f.bmp"},
       2,
       "morvane: --to-png cannot go with --fit: it takes screen FILEs and "
       "writes only their pictures\n"},
      {{"--to-png", "--bright=on", "f.bmp"},
       2,
       "morvane: --to-png cannot go with --bright: it takes screen FILEs and "
       "writes only their pictures\n"},
      {{"--to-png", "--attributes", "--tap", "f.bmp"},
       2,
       "morvane: --to-png cannot go with --tap: it takes screen FILEs and "
       "writes only their pictures\n"},
      {{"--to-png", "--tap", "--attributes", "f.bmp"},
       2,
       "morvane: --to-png cannot go with --attributes: it takes screen FILEs "
       "and writes only their pictures\n"},
      {{"--to-png", "--tap", "--zx0", "f.bmp"},
       2,
       "morvane: --to-png cannot go with --tap: it takes screen FILEs and "
       "writes only their pictures\n"},
      {{"--to-png", "--zx0", "--tap", "f.bmp"},
       2,
       "morvane: --to-png cannot go with --tap: it takes screen FILEs and "
       "writes only their pictures\n"},
      {{"--zx0", "--zx0=classic", "--to-png", "f.bmp"},
       1,
       "morvane: f.bmp: File not found\n"},
      {{"--zx0=classic", "--zx0", "--to-png", "f.bmp"},
       2,
       "morvane: --to-png cannot go with --zx0: a .zx0 FILE is read as version "
       "2 without it (--zx0=classic reads version 1)\n"},
      {{"--to-png", "--tap"},
       2,
       "morvane: --to-png cannot go with --tap: it takes screen FILEs and "
       "writes only their pictures\n"},
      {{"--to-png", "--zx0"},
       2,
       "morvane: --to-png cannot go with --zx0: a .zx0 FILE is read as version "
       "2 without it (--zx0=classic reads version 1)\n"},
      {{"--to-png", "--tap", "--frobnicate"},
       2,
       "morvane: unknown option: --frobnicate\nTry 'morvane --help' for more "
       "information.\n"},
      {{"--colour", "--colour=exact", "--to-png", "f.bmp"},
       2,
       "morvane: --to-png cannot go with --colour=exact: it takes screen FILEs "
       "and writes only their pictures\n"},
      {{"--colour=exact", "--tap", "--colour", "--to-png", "f.bmp"},
       2,
       "morvane: --to-png cannot go with --colour: it takes screen FILEs and "
       "writes only their pictures\n"},
      {{"--to-png", "--dither=none", "--mono", "f.bmp"},
       2,
       "morvane: --to-png cannot go with --mono: it takes screen FILEs and "
       "writes only their pictures\n"},
      {{"--zx0=v3", "f.bmp"},
       2,
       "morvane: --zx0=v3: takes no value, or classic (version 1 of the "
       "format)\n"},
      {{"--zx0=", "f.bmp"},
       2,
       "morvane: --zx0=: takes no value, or classic (version 1 of the "
       "format)\n"},
      {{"--zx0=CLASSIC", "f.bmp"},
       2,
       "morvane: --zx0=CLASSIC: takes no value, or classic (version 1 of the "
       "format)\n"},
      {{"--zx0=2", "f.bmp"},
       2,
       "morvane: --zx0=2: takes no value, or classic (version 1 of the "
       "format)\n"},
      {{"--zx0=classic\x1B"
        "",
        "f.bmp"},
       2,
       "morvane: --zx0=classic\u2190: takes no value, or classic (version 1 of "
       "the format)\n"},
      {{"--include=pascal", "f.bmp"},
       2,
       "morvane: --include=pascal: takes asm or c\n"},
      {{"--include=", "f.bmp"}, 2, "morvane: --include=: takes asm or c\n"},
      {{"--include=C", "f.bmp"}, 2, "morvane: --include=C: takes asm or c\n"},
      {{"f.bmp", "--include"},
       2,
       "morvane: --include needs a value: asm or c\n"},
      {{"--include", "pascal", "f.bmp"},
       2,
       "morvane: --include=pascal: takes asm or c\n"},
      {{"--include", "\u0301", "f.bmp"},
       2,
       "morvane: --include=\u25CC\u0301: takes asm or c\n"},
      {{"--include=\u0301", "f.bmp"},
       2,
       "morvane: --include=\u25CC\u0301: takes asm or c\n"},
      {{"--dither=none", "f.bmp"},
       2,
       "morvane: --dither needs --colour or --mono: it tells how a picture of "
       "any kind is converted\n"},
      {{"--dither", "atkinson", "f.bmp"},
       2,
       "morvane: --dither needs --colour or --mono: it tells how a picture of "
       "any kind is converted\n"},
      {{"--fit=crop", "f.bmp"},
       2,
       "morvane: --fit needs --colour or --mono: it tells how a picture of any "
       "kind is converted\n"},
      {{"--bright=on", "f.bmp"},
       2,
       "morvane: --bright needs --colour or --mono: it tells how a picture of "
       "any kind is converted\n"},
      {{"--attributes", "--bright=off", "f.bmp"},
       2,
       "morvane: --bright needs --colour or --mono: it tells how a picture of "
       "any kind is converted\n"},
      {{"--colour", "--attributes", "f.bmp"},
       2,
       "morvane: --colour cannot go with --attributes: a colour screen has an "
       "attribute of its own in every cell\n"},
      {{"--attributes=7", "--color", "f.bmp"},
       2,
       "morvane: --color cannot go with --attributes: a colour screen has an "
       "attribute of its own in every cell\n"},
      {{"--colour=exact", "--attributes", "f.bmp"},
       2,
       "morvane: --colour=exact cannot go with --attributes: a colour screen "
       "has an attribute of its own in every cell\n"},
      {{"--colour=exact", "--dither=none", "f.bmp"},
       2,
       "morvane: --colour=exact cannot go with --dither: an exact picture is "
       "converted as it is\n"},
      {{"--fit=stretch", "--color=exact", "f.bmp"},
       2,
       "morvane: --color=exact cannot go with --fit: an exact picture is "
       "converted as it is\n"},
      {{"--colour", "--mono", "f.bmp"},
       2,
       "morvane: --mono cannot go with --colour: a screen is either in colour "
       "or monochrome\n"},
      {{"--mono", "--color=exact", "f.bmp"},
       2,
       "morvane: --color cannot go with --mono: a screen is either in colour "
       "or monochrome\n"},
      {{"--colour=exact", "--mono", "f.bmp"},
       2,
       "morvane: --mono cannot go with --colour=exact: a screen is either in "
       "colour or monochrome\n"},
      {{"--mono", "--colour", "f.bmp"},
       2,
       "morvane: --colour cannot go with --mono: a screen is either in colour "
       "or monochrome\n"},
      {{"--colour", "--dither=fs", "f.bmp"},
       2,
       "morvane: --dither=fs: takes none, floyd-steinberg, atkinson or "
       "ordered\n"},
      {{"--mono", "--dither=", "f.bmp"},
       2,
       "morvane: --dither=: takes none, floyd-steinberg, atkinson or "
       "ordered\n"},
      {{"--mono", "--dither"},
       2,
       "morvane: --dither needs a value: none, floyd-steinberg, atkinson or "
       "ordered\n"},
      {{"--colour", "--fit=fill", "f.bmp"},
       2,
       "morvane: --fit=fill: takes pad, crop or stretch\n"},
      {{"--colour", "--fit", "Pad", "f.bmp"},
       2,
       "morvane: --fit=Pad: takes pad, crop or stretch\n"},
      {{"--colour", "--bright=yes", "f.bmp"},
       2,
       "morvane: --bright=yes: takes auto, off or on\n"},
      {{"--colour=exactly", "f.bmp"},
       2,
       "morvane: --colour=exactly: takes no value, or exact (--colour=exact: "
       "only a picture a Spectrum shows as it is)\n"},
      {{"--color="},
       2,
       "morvane: --color=: takes no value, or exact (--color=exact: only a "
       "picture a Spectrum shows as it is)\n"},
      {{"--fit=pad"},
       2,
       "morvane: --fit needs --colour or --mono: it tells how a picture of any "
       "kind is converted\n"},
      {{"--colour", "--attributes=0x47"},
       2,
       "morvane: --colour cannot go with --attributes: a colour screen has an "
       "attribute of its own in every cell\n"},
      {{"--colour=exact", "--dither=ordered"},
       2,
       "morvane: --colour=exact cannot go with --dither: an exact picture is "
       "converted as it is\n"},
      {{"--colour", "--attributes"},
       2,
       "morvane: --colour cannot go with --attributes: a colour screen has an "
       "attribute of its own in every cell\n"},
      {{"--mono=x", "f.bmp"},
       2,
       "morvane: unknown option: --mono=x\nTry 'morvane --help' for more "
       "information.\n"},
      {{"--colour", "--mono", "--frobnicate"},
       2,
       "morvane: --mono cannot go with --colour: a screen is either in colour "
       "or monochrome\n"},
      {{"--colour", "--mono", "--help"},
       2,
       "morvane: --mono cannot go with --colour: a screen is either in colour "
       "or monochrome\n"},
      {{"--colour=exactly", "--mono"},
       2,
       "morvane: --colour=exactly: takes no value, or exact (--colour=exact: "
       "only a picture a Spectrum shows as it is)\n"},
      {{"--mono", "--colour=x"},
       2,
       "morvane: --colour=x: takes no value, or exact (--colour=exact: only a "
       "picture a Spectrum shows as it is)\n"},
      {{"--colour=exact", "--fit=pad", "--dither=none", "f.bmp"},
       2,
       "morvane: --colour=exact cannot go with --dither: an exact picture is "
       "converted as it is\n"},
      {{"--colour=exact", "--dither=none", "--fit=pad", "f.bmp"},
       2,
       "morvane: --colour=exact cannot go with --dither: an exact picture is "
       "converted as it is\n"},
      {{"--colour=exact", "--dither=none", "--colour", "f.bmp"},
       1,
       "morvane: f.bmp: File not found\n"},
      {{"--dither=none", "--fit=crop", "--bright=on", "f.bmp"},
       2,
       "morvane: --dither needs --colour or --mono: it tells how a picture of "
       "any kind is converted\n"},
      {{"--bright=on", "--fit=crop", "--dither=none", "f.bmp"},
       2,
       "morvane: --dither needs --colour or --mono: it tells how a picture of "
       "any kind is converted\n"},
      {{"--colour", "--attributes", "--dither=none", "f.bmp"},
       2,
       "morvane: --colour cannot go with --attributes: a colour screen has an "
       "attribute of its own in every cell\n"},
      {{"--quiet", "--dither=none"},
       2,
       "morvane: --dither needs --colour or --mono: it tells how a picture of "
       "any kind is converted\n"},
      {{"--quiet", "--colour", "--attributes"},
       2,
       "morvane: --colour cannot go with --attributes: a colour screen has an "
       "attribute of its own in every cell\n"},
      {{"--colour", "--attributes", "--colour=exact", "--dither=none", "f.bmp"},
       2,
       "morvane: --colour=exact cannot go with --attributes: a colour screen "
       "has an attribute of its own in every cell\n"},
      {{"--dither=\u0301", "--mono", "f.bmp"},
       2,
       "morvane: --dither=\u25CC\u0301: takes none, floyd-steinberg, atkinson "
       "or ordered\n"},
      {{"--colour=\u0301", "f.bmp"},
       2,
       "morvane: --colour=\u0301: takes no value, or exact (--colour=exact: "
       "only a picture a Spectrum shows as it is)\n"},
      {{"--tap-name=ABCDEFGHIJK", "--frobnicate"},
       2,
       "morvane: --tap-name=ABCDEFGHIJK: TEXT must be 1 to 10 printable ASCII "
       "characters\n"},
      {{"--frobnicate", "--tap-name=ABCDEFGHIJK"},
       2,
       "morvane: unknown option: --frobnicate\nTry 'morvane --help' for more "
       "information.\n"},
      {{"--tap-name=X", "--to-png", "--help"}, 0, kHelpOut},
      {{"--dither=none", "--help"}, 0, kHelpOut},
      {{"--help", "--frobnicate"}, 0, kHelpOut},
      {{"--frobnicate", "--help"},
       2,
       "morvane: unknown option: --frobnicate\nTry 'morvane --help' for more "
       "information.\n"},
      {{"--quiet", "--help"}, 0, kHelpOut},
      {{"--", "--help"}, 1, "morvane: --help: File not found\n"},
      {{"--attributes=256", "--help"},
       2,
       "morvane: --attributes=256: BYTE must be 0 to 255, in decimal or as 0x "
       "hex\n"},
      {{"--help", "--version"}, 0, kHelpOut},
      {{"--version", "--help"}, 0, kVersionOut},
      {{"--colour", "--attributes", "--version"}, 0, kVersionOut},
  };
  // Empty and current for the whole loop, so that f.bmp cannot be found by chance and the check
  // after the loop sees whatever any row may have written.
  TempDir dir;
  testing::CurrentDirectory here(dir.path());
  for (const Case& c : kCases) {
    // Serves only the trace: the rows have no name of their own, so a failure is told by its
    // command line, each argument with a space before it.
    std::string args;
    for (const std::string& arg : c.args) args += " " + arg;
    SCOPED_TRACE(args);
    // Runs the parser and the command behind it, so that a row checks the status and both streams
    // as a user gets them, and a row that parses goes on to look for its file.
    const Result result = RunInProcess(c.args);
    EXPECT_EQ(result.status, c.status);
    // err holds either one of the two marks or the message itself, so the marks have to be tried
    // before the plain comparison, which would otherwise look for the word help on standard error.
    if (c.err == kHelpOut) {
      // Compared with UsageText() and not with kHelp, so a change to the help's wording fails
      // HelpIsTheTextOfOld alone and not every row that asks for help.
      EXPECT_EQ(result.out, UsageText());
      EXPECT_EQ(result.err, "");
    } else if (c.err == kVersionOut) {
      // Only the program's name and the space are checked, so a new version number leaves the rows
      // valid.
      EXPECT_TRUE(result.out.starts_with("morvane ")) << result.out;
      EXPECT_EQ(result.err, "");
    } else {
      // A usage error converts nothing and says nothing on stdout.
      if (c.status == 2) {
        // Checked for status 2 alone. The rows with status 1 get past the options and on to their
        // file, and what that prints on standard output is left open here.
        EXPECT_EQ(result.out, "");
      }
      EXPECT_EQ(result.err, c.err);
    }
  }
  // Looked at once after all rows: nothing may have been written, neither by a refused command
  // line nor by one whose file was missing. A failure here does not tell which row did it.
  EXPECT_EQ(dir.Names(), std::vector<std::string>{});
}

// A rule that names no row would never hold: each name in the rules of
// Morvane's table is one of its options as written.
TEST(OptionTableTest, EveryRuleNamesOptionsOfTheTable) {
  const std::span<const OptionRow> table = MorvaneOptions();
  // Takes a rule's names as one string with a single space between them. For --tap --zx0 the first
  // pass has at 0 and end 5, the second at 6 and end 11; then at is 12, past the size, and the
  // loop ends. An empty string runs no pass and checks nothing.
  const auto check = [&](std::string_view rows) {
    for (std::size_t at = 0; at < rows.size();) {
      std::size_t end = rows.find(' ', at);
      // The last name has no space after it. Without this line end would stay npos, and at = end +
      // 1 would wrap round to 0 and start the string again without end.
      if (end == std::string_view::npos) end = rows.size();
      const std::string_view name = rows.substr(at, end - at);
      // IsOneOf takes a row and a list of names; here the list is a single name, so a match means
      // that the name is this row's, whole and without a value.
      EXPECT_TRUE(
          std::any_of(table.begin(), table.end(),
                      [&](const OptionRow& row) { return IsOneOf(row, name); }))
          << name;
      at = end + 1;
    }
  };
  for (const OptionRow& row : table) {
    SCOPED_TRACE(row.name);
    // One rule and not a list. It fits the rows of the test above where a clash, --colour with
    // --mono, is told before a later --frobnicate is.
    check(row.excludes_at_once.rows);
    for (const OptionRule& rule : row.excludes) check(rule.rows);
    // A need has two strings of names, rows and when. Both are checked, as a misspelt name in
    // either would change when the rule speaks without any error.
    for (const OptionRule& rule : row.needs) {
      check(rule.rows);
      check(rule.when);
    }
  }
  // And a name matches its row alone.
  EXPECT_TRUE(IsOneOf(table[0], "--tap --attributes"));
  // A longer word that begins with the row's name and a shorter one that the name begins with must
  // both fail, so the match is by whole words and not by a search for the text: --attributes is
  // found inside --attributes=7, yet is not one of these names. Both checks count on --attributes
  // being the first row of the table.
  EXPECT_FALSE(IsOneOf(table[0], "--attributes=7 --attr"));
}

// A table of the reader's other shapes, which Morvane's own options do not
// use yet: short names and a label too long for the help's first column.
constexpr std::array<OptionRow, 3> kShortTable = {{
    {.name = "--quiet",
     .short_name = 'q',
     .effect =
         [](OptionParse& parse, const GivenValue&) {
           parse.arguments.quiet = true;
           // True accepts the option; false would turn it into a usage error, as the next row
           // does.
           return true;
         },
     .help = "print only problems"},
    {.name = "--tap-name",
     .short_name = 'n',
     .value = OptionValue::kRequired,
     .value_name = "TEXT",
     .value_rule = "TEXT must not be empty",
     .effect =
         [](OptionParse& parse, const GivenValue& value) {
           // Stored before it is judged, so a refused value may be left in the arguments; whoever
           // uses them must go by the action, which is then kUsageError.
           parse.arguments.conversion.tap_name = value.text;
           // False for an empty text makes the parser tell a usage error with value_rule in it: -n
           // followed by an empty argument gives --tap-name=: TEXT must not be empty.
           return !value.text.empty();
         },
     .help = "the name"},
    {.name = "--a-rather-long-option",
     .value = OptionValue::kOptional,
     .value_name = "VALUE",
     .effect = [](OptionParse&, const GivenValue&) { return true; },
     .help = "an option whose help is long enough to be wrapped at the "
             "width of the help, and then once more beside its label"},
}};

// ParseOptions is called with the small table here, since RunInProcess takes arguments only and
// has no way to be given one. What is looked at is therefore the parsed arguments and the text of
// usage_error, not the streams.
TEST(OptionTableTest, ShortNamesReadAsTheirLongNames) {
  // Read from the left: the first -q sets quiet, -n takes the second -q as its value, and f is a
  // file. A dash alone is no option but a file too, and the files keep the order in which they
  // were given.
  const std::vector<std::string> args = {"-q", "-n", "-q", "f", "-"};
  const ProgramArguments parsed = ParseOptions(kShortTable, args);
  EXPECT_EQ(parsed.action, ProgramArguments::Action::kConvert)
      << parsed.usage_error;
  EXPECT_TRUE(parsed.quiet);
  // The value is the next argument, whatever it looks like.
  EXPECT_EQ(parsed.conversion.tap_name, "-q");
  EXPECT_EQ(parsed.files, (std::vector<std::string>{"f", "-"}));
  struct Case {
    std::vector<std::string> args;
    // Messages use the long name even where the short one was typed, so -n is told as --tap-name.
    // An unknown option has no row and is shown as typed.
    std::string err;
  };
  // A missing value and an empty one are two faults. With -n as the last argument there is nothing
  // to take, and the message says needs TEXT; with an empty argument after it the value is there
  // and the option's effect refuses it. -qq is unknown although -q exists: short names are not run
  // together, and a letter after one is not read as its value.
  const std::vector<Case> kCases = {
      {{"f", "-n"}, "morvane: --tap-name needs TEXT: TEXT must not be empty\n"},
      {{"-n", "", "f"}, "morvane: --tap-name=: TEXT must not be empty\n"},
      {{"-x", "f"},
       "morvane: unknown option: -x\n"
       "Try 'morvane --help' for more information.\n"},
      {{"-qq", "f"},
       "morvane: unknown option: -qq\n"
       "Try 'morvane --help' for more information.\n"},
  };
  for (const Case& c : kCases) {
    const ProgramArguments bad = ParseOptions(kShortTable, c.args);
    EXPECT_EQ(bad.action, ProgramArguments::Action::kUsageError);
    EXPECT_EQ(bad.usage_error, c.err);
  }
}

// The help starts in column 23. The label of -n is 2 + 4 + 15 = 21 wide, which leaves the two
// spaces before its help, and the shorter one of -q is filled up to the same column. The third
// label is 2 + 22 + 8 = 32 wide, so it gets a line to itself and its help starts on the next.
// Brackets mark the optional value, and a bare equals sign the required one.
TEST(OptionTableTest, HelpEntriesAreWrappedBesideTheirLabels) {
  // The wrapped lines end at columns 64 and 65; with the next word, wrapped or once, they would
  // reach 72 and 70. Changing the help's width can move these breaks, and the one expected of
  // Wrapped below.
  EXPECT_EQ(
      HelpEntries(kShortTable, HelpSection::kScreenFiles),
      "  -q, --quiet          print only problems\n"
      "  -n, --tap-name=TEXT  the name\n"
      "  --a-rather-long-option[=VALUE]\n"
      "                       an option whose help is long enough to be\n"
      "                       wrapped at the width of the help, and then\n"
      "                       once more beside its label\n");
  // No row of the small table names a section, so all of them fall into kScreenFiles, the one a
  // row has by default, and the other section comes out empty, without a heading or a blank line.
  EXPECT_EQ(HelpEntries(kShortTable, HelpSection::kAnyPicture), "");
}

// Help set by hand keeps its lines, even one past the width, and is not
// filled again; a text without line ends is filled.
TEST(OptionTableTest, HelpSetByHandKeepsItsLines) {
  // 59 characters, so that from column 23 it would end at 82, well past the width; the first two
  // checks would fail if such a line were broken.
  const std::string kLong =
      "a line that runs on past the width at which help is wrapped";
  // The line end inside the text marks it as set by hand. The first number is the column where the
  // text begins, already filled by the label, so nothing is put before the first line; the second
  // is the indent of the lines after it, here 23 spaces before the second.
  EXPECT_EQ(Wrapped(kLong + "\nand\n", 23, 23),
            kLong + "\n" + std::string(23, ' ') + "and\n");
  // A line end at the very end is enough to count as set by hand. No line follows it, so the
  // indent of 4 must not show up after it.
  EXPECT_EQ(Wrapped(kLong + "\n", 23, 4), kLong + "\n");
  // The same text without a line end is filled. From column 23 the first line reaches 23 + 43 =
  // 66, and help would bring it to 71; the rest goes on a line indented by 4. The two numbers
  // differ, so mixing them up would show: counted from column 4, the first line would have room
  // for help as well. The closing line end is added by Wrapped.
  EXPECT_EQ(Wrapped(kLong, 23, 4),
            "a line that runs on past the width at which\n"
            "    help is wrapped\n");
}

}  // namespace
}  // namespace morvane::options
