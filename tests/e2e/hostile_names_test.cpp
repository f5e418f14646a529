// File names made to attack a terminal, end to end: the real binary in a
// pseudo-terminal read by libvterm, on real files whose names carry escape
// sequences, control bytes, broken UTF-8, wide, combining and right-to-left
// characters, and 255 bytes. The list must keep its frame and columns, the
// terminal's state must not change, and choosing such a file must convert
// exactly that file under its own name.
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/session_checks.hpp"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace morvane::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// The 50-row layout shows every entry of the tree on one page: the frame
// spans rows 1-45, the list rows 4-44, the message window rows 46-50.
constexpr int kRows = 50;
constexpr int kFirstListRow = 4;
constexpr int kLastListRow = 44;
constexpr int kFirstMessageRow = 46;

std::string Repeat(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

// A name (without its extension, ".bmp" unless told) and what the list shows
// of it with the extension: control
// characters as their PC glyphs (ESC "←", BEL "•", BS "◘", TAB "○", LF "◙",
// CR "♪", DEL "⌂", C1 U+009B "¢" and U+0085 "à"), each invalid byte as
// U+FFFD, and long names cut to 47 cells.
struct HostileName {
  const char* what;
  std::string base;
  std::string shown;
  bool cut = false;  // `shown` is the 47-cell cut, not the whole name
  std::string ext = ".bmp";
};

const std::vector<HostileName>& HostileNames() {
  static const std::vector<HostileName> names = {
      {"colour change", "red\x1B[31mtext", "red←[31mtext.bmp"},
      {"title change by BEL", "title\x1B]0;pwned\x07", "title←]0;pwned•.bmp"},
      {"title change by ST", "st\x1B]2;x\x1B\\", "st←]2;x←\\.bmp"},
      {"cursor home", "home\x1B[H", "home←[H.bmp"},
      {"cursor move", "move\x1B[10;10H", "move←[10;10H.bmp"},
      {"screen clear", "clear\x1B[2J", "clear←[2J.bmp"},
      {"mode changes", "modes\x1B[?1049l\x1B[?25h\x1B[?1000h",
       "modes←[?1049l←[?25h←[?1000h.bmp"},
      {"C0 controls and DEL",
       "bel\x07"
       "bs\x08"
       "cr\rlf\ntab\tdel\x7F",
       "bel•bs◘cr♪lf◙tab○del⌂.bmp"},
      {"C1 as raw bytes",
       "c1\x9B"
       "31m\x85",
       "c1\uFFFD31m\uFFFD.bmp"},
      {"C1 as characters",
       "u\xC2\x9B"
       "31m\xC2\x85",
       "u¢31mà.bmp"},
      {"invalid UTF-8", "bad\xFF\xFE\x80", "bad\uFFFD\uFFFD\uFFFD.bmp"},
      {"overlong slash", "overlong\xC0\xAF", "overlong\uFFFD\uFFFD.bmp"},
      {"surrogate", "surrogate\xED\xA0\x80", "surrogate\uFFFD\uFFFD\uFFFD.bmp"},
      {"cut-off sequence", "cut\xE6\x97", "cut\uFFFD\uFFFD.bmp"},
      {"East Asian", "日本語のファイル", "日本語のファイル.bmp"},
      {"emoji", "🎨😀", "🎨😀.bmp"},
      {"combining accent (NFD)", "cafe\xCC\x81", "cafe\xCC\x81.bmp"},
      // A cell keeps a character and four marks, as a terminal does.
      {"pile of marks", "e" + Repeat("\xCC\x81", 8),
       "e" + Repeat("\xCC\x81", 4) + ".bmp"},
      {"leading mark", "\xCC\x81start", "◌\xCC\x81start.bmp"},
      {"Hebrew", "שלום", "שלום.bmp"},
      {"Arabic", "سلام", "سلام.bmp"},
      // U+202E would make a terminal that applies the bidirectional
      // algorithm show "photopmb.png"; it must show as a replacement.
      {"right-to-left override", "photo\u202Egnp", "photo\uFFFDgnp.bmp"},
      {"255 bytes", std::string(251, 'L'), std::string(47, 'L'), true},
      // 23 wide characters fill 46 cells; the 24th does not fit whole.
      {"255 bytes, wide at the cut", Repeat("日", 83) + "xy",
       Repeat("日", 23) + " ", true},
      {"255 bytes of emoji", Repeat("😀", 62) + "abc", Repeat("😀", 23) + " ",
       true},
      {"255 bytes, wide up to the cut", "x" + Repeat("日", 82) + "abcd",
       "x" + Repeat("日", 23), true},
      // A "*" in a name is no wildcard of the list's pattern: these were
      // once missing from the list.
      {"star first", "*a", "*a.bmp"},
      {"stars only", "**", "**.bmp"},
      {"star, upper-case extension", "*b", "*b.BMP", false, ".BMP"},
  };
  return names;
}

// True when `row` is `prefix` followed by nothing but spaces up to `end`
// (or the end of the row when `end` is empty).
bool RowIs(const std::string& row, const std::string& prefix,
           const std::string& end = {}) {
  if (!row.starts_with(prefix)) return false;
  std::size_t position = prefix.size();
  while (position < row.size() && row[position] == ' ') ++position;
  return end.empty() ? position == row.size()
                     : row.compare(position, end.size(), end) == 0;
}

// The list row that shows `shown` in its name column, or 0.
int RowShowing(const PtySession& session, const std::string& shown) {
  for (int row = kFirstListRow; row <= kLastListRow; ++row) {
    if (RowIs(session.RowText(row), "║ " + shown, "│")) return row;
  }
  return 0;
}

// The frame and the column lines on every row of the list, whatever the
// names in it.
void ExpectFrameIntact(const PtySession& session) {
  EXPECT_THAT(session.RowText(1), StartsWith("╔═══"));
  EXPECT_THAT(session.RowText(3), StartsWith("║───"));
  EXPECT_THAT(session.RowText(kLastListRow + 1), StartsWith("╚═══"));
  for (int row = kFirstListRow; row <= kLastListRow; ++row) {
    SCOPED_TRACE(session.RowText(row));
    EXPECT_EQ(session.CellAt(1, row).text, "║") << "row " << row;
    EXPECT_EQ(session.CellAt(50, row).text, "│") << "row " << row;
    EXPECT_EQ(session.CellAt(61, row).text, "│") << "row " << row;
    EXPECT_EQ(session.CellAt(72, row).text, "│") << "row " << row;
    EXPECT_EQ(session.CellAt(80, row).text, "║") << "row " << row;
  }
}

// What a terminal does in answer to a program's output, beyond the cells:
// property changes (title, cursor, modes, mouse), bells, resizes, lines
// pushed to the scrollback, and the pen it is left with.
std::vector<std::string> TerminalEvents(const std::string& output, int columns,
                                        int rows) {
  struct Recorder {
    std::vector<std::string> events;
    static int Prop(VTermProp prop, VTermValue* value, void* user) {
      std::ostringstream event;
      event << "prop " << prop << " = ";
      switch (vterm_get_prop_type(prop)) {
        case VTERM_VALUETYPE_BOOL:
          event << value->boolean;
          break;
        case VTERM_VALUETYPE_INT:
          event << value->number;
          break;
        case VTERM_VALUETYPE_STRING:
          event << '"' << (value->string ? value->string : "") << '"';
          break;
        default:
          event << "?";
          break;
      }
      static_cast<Recorder*>(user)->events.push_back(event.str());
      return 1;
    }
    static int Bell(void* user) {
      static_cast<Recorder*>(user)->events.push_back("bell");
      return 1;
    }
    static int Resize(int new_rows, int new_columns, void* user) {
      static_cast<Recorder*>(user)->events.push_back(
          "resize " + std::to_string(new_columns) + "x" +
          std::to_string(new_rows));
      return 1;
    }
  } recorder;
  VTermScreenCallbacks callbacks{};
  callbacks.settermprop = Recorder::Prop;
  callbacks.bell = Recorder::Bell;
  callbacks.resize = Recorder::Resize;
  VTerm* vterm = vterm_new(rows, columns);
  vterm_set_utf8(vterm, 1);
  VTermScreen* screen = vterm_obtain_screen(vterm);
  vterm_screen_set_callbacks(screen, &callbacks, &recorder);
  vterm_screen_reset(screen, 1);
  vterm_input_write(vterm, output.data(), output.size());
  VTermState* state = vterm_obtain_state(vterm);
  for (const VTermAttr attr :
       {VTERM_ATTR_BOLD, VTERM_ATTR_UNDERLINE, VTERM_ATTR_ITALIC,
        VTERM_ATTR_BLINK, VTERM_ATTR_REVERSE, VTERM_ATTR_STRIKE,
        VTERM_ATTR_FONT}) {
    VTermValue value{};
    vterm_state_get_penattr(state, attr, &value);
    recorder.events.push_back("pen " + std::to_string(attr) + " = " +
                              std::to_string(value.number));
  }
  VTermPos cursor{};
  vterm_state_get_cursorpos(state, &cursor);
  recorder.events.push_back("cursor " + std::to_string(cursor.row) + "," +
                            std::to_string(cursor.col));
  vterm_free(vterm);
  return recorder.events;
}

// Bytes and characters that must never reach the terminal from a name:
// invalid UTF-8, C1 controls, BEL, the bidirectional formatting characters,
// and the introducers of strings (OSC, DCS, APC, PM, SOS), which ncurses
// itself never sends while drawing.
std::vector<std::string> ForbiddenOutput(const std::string& output) {
  std::vector<std::string> found;
  for (std::size_t i = 0; i < output.size();) {
    const auto byte = static_cast<unsigned char>(output[i]);
    std::size_t length = 1;
    char32_t character = byte;
    if (byte >= 0x80) {
      length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC2 ? 2 : 0;
      bool valid = length != 0 && i + length <= output.size();
      for (std::size_t k = 1; valid && k < length; ++k) {
        valid = (static_cast<unsigned char>(output[i + k]) & 0xC0) == 0x80;
      }
      if (!valid) {
        found.push_back("invalid UTF-8 at byte " + std::to_string(i));
        ++i;
        continue;
      }
      character = byte & (0x7F >> length);
      for (std::size_t k = 1; k < length; ++k) {
        character = (character << 6) | (output[i + k] & 0x3F);
      }
    }
    if (character >= 0x80 && character < 0xA0) {
      found.push_back("C1 control at byte " + std::to_string(i));
    } else if (character == 0x07) {
      found.push_back("BEL at byte " + std::to_string(i));
    } else if (character == 0x061C || character == 0x200E ||
               character == 0x200F ||
               (character >= 0x202A && character <= 0x202E) ||
               (character >= 0x2066 && character <= 0x2069)) {
      found.push_back("bidirectional control at byte " + std::to_string(i));
    } else if (character == 0x1B && i + 1 < output.size() &&
               std::string_view("]P_^X").find(output[i + 1]) !=
                   std::string_view::npos) {
      found.push_back(std::string("string introducer ESC ") + output[i + 1] +
                      " at byte " + std::to_string(i));
    }
    i += length;
  }
  return found;
}

std::string MessageWindowText(const PtySession& session) {
  std::string text;
  for (int row = kFirstMessageRow; row <= kRows; ++row) {
    text += session.RowText(row) + "\n";
  }
  return text;
}

class HostileNameTreeTest : public ::testing::Test {
 protected:
  // One valid bitmap per name, each with its own picture, beside a plain
  // tree with as many bitmaps under harmless names.
  void SetUp() override {
    unsigned seed = 1;
    for (const HostileName& name : HostileNames()) {
      bitmaps_.push_back(MakeSampleBitmap(seed++));
      hostile_.Write(name.base + name.ext, bitmaps_.back());
    }
    for (std::size_t i = 0; i < HostileNames().size(); ++i) {
      plain_.Write("plain" + std::to_string(100 + i) + ".bmp",
                   MakeSampleBitmap(0));
    }
  }

  PtyOptions Options(const TempDir& dir) const {
    return ProgramIn(dir.path(), 80, kRows);
  }

  ::testing::AssertionResult ListShown(PtySession& session) const {
    const std::string items =
        "Items : " + std::to_string(HostileNames().size() + 1);
    if (session.WaitForText(items) && session.WaitForText("Selected : 0") &&
        session.WaitQuiet()) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "no list with \"" << items << "\" on\n"
           << session.ScreenText();
  }

  // The .scr files in the hostile tree.
  std::vector<std::string> ScreenFiles() const {
    std::vector<std::string> found;
    for (const std::string& name : hostile_.Names()) {
      if (name.ends_with(".scr")) found.push_back(name);
    }
    return found;
  }

  TempDir hostile_;
  TempDir plain_;
  std::vector<std::string> bitmaps_;
};

// Every name shows on its own row as its glyphs, the frame and the column
// lines stand on every row, the cells have the colours a plain tree's list
// has, and the terminal sees the same property changes, bells (none) and
// final pen as for a plain tree: nothing in a name acted on it.
TEST_F(HostileNameTreeTest, ListKeepsFrameColumnsAndTerminalState) {
  PtySession plain(Options(plain_));
  ASSERT_TRUE(ListShown(plain));
  PtySession hostile(Options(hostile_));
  ASSERT_TRUE(ListShown(hostile));

  EXPECT_TRUE(hostile.AltScreenActive());
  EXPECT_FALSE(hostile.CursorVisible());
  EXPECT_EQ(hostile.Title(), "");
  EXPECT_EQ(hostile.Bells(), 0);
  ExpectFrameIntact(hostile);
  std::set<int> rows_used;
  for (const HostileName& name : HostileNames()) {
    SCOPED_TRACE(name.what);
    const int row = RowShowing(hostile, name.shown);
    EXPECT_NE(row, 0) << "not shown as \"" << name.shown << "\" on\n"
                      << hostile.ScreenText();
    rows_used.insert(row);
  }
  EXPECT_EQ(rows_used.size(), HostileNames().size());
  // The bar and the ordinary rows have the same colours in both lists, in
  // every cell, also those of the names and those outside the frame.
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const PtyCell a = plain.CellAt(column, row);
      const PtyCell b = hostile.CellAt(column, row);
      if (a.width == 0 || b.width == 0) continue;  // right half of a wide one
      EXPECT_TRUE(a.foreground == b.foreground &&
                  a.background == b.background && a.bold == b.bold &&
                  a.reverse == b.reverse && a.blink == b.blink &&
                  a.underline == b.underline)
          << "column " << column << " row " << row << ": \"" << b.text << "\" "
          << b.foreground << "/" << b.background << " against " << a.foreground
          << "/" << a.background;
    }
  }

  QuitNormally(plain);
  QuitNormally(hostile);
  EXPECT_EQ(hostile.Title(), "");
  EXPECT_EQ(hostile.Bells(), 0);
  EXPECT_EQ(ForbiddenOutput(hostile.Output()), std::vector<std::string>{});
  // A name with control characters in it never reaches the terminal as it
  // is (the others may: they are shown as they are).
  for (const HostileName& name : HostileNames()) {
    const bool has_controls =
        std::any_of(name.base.begin(), name.base.end(), [](char byte) {
          return static_cast<unsigned char>(byte) < 0x20 || byte == 0x7F;
        });
    if (has_controls) {
      EXPECT_THAT(hostile.Output(), Not(HasSubstr(name.base))) << name.what;
    }
  }
  EXPECT_EQ(TerminalEvents(hostile.Output(), 80, kRows),
            TerminalEvents(plain.Output(), 80, kRows));
}

// Outside a UTF-8 locale every name becomes ASCII and the frame the
// terminal's line drawing: still one row each, the columns in line, and no
// byte of a name reaches the terminal.
TEST_F(HostileNameTreeTest, AsciiLocaleKeepsFrameAndColumns) {
  PtyOptions options = Options(hostile_);
  options.env = {{"LANG", "C"}, {"LC_ALL", "C"}};
  PtySession session(options);
  ASSERT_TRUE(ListShown(session));
  for (int row = kFirstListRow; row <= kLastListRow; ++row) {
    for (int column : {1, 50, 61, 72, 80}) {
      EXPECT_EQ(session.CellAt(column, row).text, "│")
          << "column " << column << " row " << row << "\n"
          << session.ScreenText();
    }
  }
  bool bad_utf8_shown = false;
  for (int row = kFirstListRow; row <= kLastListRow; ++row) {
    bad_utf8_shown |= RowIs(session.RowText(row), "│ bad???.bmp", "│");
  }
  EXPECT_TRUE(bad_utf8_shown) << session.ScreenText();
  QuitNormally(session);
  EXPECT_EQ(session.Title(), "");
  EXPECT_EQ(session.Bells(), 0);
  // What the selector drew, up to the leaving of the alternate screen (the
  // farewell after it is the program's own text).
  const std::string& output = session.Output();
  const std::string drawn = output.substr(0, output.rfind("\x1B[?1049l"));
  const auto non_ascii = std::find_if(drawn.begin(), drawn.end(), [](char c) {
    return static_cast<unsigned char>(c) >= 0x80;
  });
  EXPECT_EQ(non_ascii, drawn.end())
      << "non-ASCII byte at " << (non_ascii - drawn.begin());
  EXPECT_EQ(ForbiddenOutput(output), std::vector<std::string>{});
}

// Each file chosen with the bar and Enter is converted, and only it: its
// .scr, holding its own picture, appears beside it under the same name, the
// message window names it as the list does, and the list comes back whole.
TEST_F(HostileNameTreeTest, ChoosingAFileConvertsExactlyThatFile) {
  PtySession session(Options(hostile_));
  ASSERT_TRUE(ListShown(session));
  std::vector<std::string> expected_screens;
  for (std::size_t i = 0; i < HostileNames().size(); ++i) {
    const HostileName& name = HostileNames()[i];
    SCOPED_TRACE(name.what);
    const int row = RowShowing(session, name.shown);
    ASSERT_NE(row, 0) << session.ScreenText();
    for (int down = kFirstListRow; down < row; ++down) session.Send(kKeyDown);
    session.Send(kKeyEnter);
    // The window is cleared for each file; a long name wraps there and
    // scrolls the first lines away.
    const std::string screen_path = hostile_.Join(name.base + ".scr");
    ASSERT_TRUE(session.WaitFor([&] {
      return access(screen_path.c_str(), F_OK) == 0 &&
             (name.cut ||
              RowIs(session.RowText(kFirstMessageRow), "File : " + name.shown));
    })) << session.ScreenText();
    ASSERT_TRUE(session.WaitQuiet());
    if (!name.cut) {
      const std::string shown_base =
          name.shown.substr(0, name.shown.size() - 4);
      EXPECT_TRUE(RowIs(session.RowText(kFirstMessageRow + 2),
                        "Saving : " + shown_base + ".scr"))
          << session.RowText(kFirstMessageRow + 2);
    } else {
      // A long name wraps over several rows; its end, in ASCII here, closes
      // the "Saving : " line.
      EXPECT_THAT(MessageWindowText(session),
                  HasSubstr(name.base.substr(name.base.size() - 2) + ".scr"));
    }
    EXPECT_THAT(MessageWindowText(session),
                HasSubstr("Succesfully completed."));
    expected_screens.push_back(name.base + ".scr");
    std::sort(expected_screens.begin(), expected_screens.end());
    EXPECT_EQ(ScreenFiles(), expected_screens);
    EXPECT_EQ(ReadFile(screen_path), ExpectedScreenFile(bitmaps_[i]));
    ASSERT_TRUE(session.WaitForText("Selected : 0"));
    ExpectFrameIntact(session);
  }
  EXPECT_EQ(hostile_.Names().size(), 2 * HostileNames().size());
  QuitNormally(session);
  EXPECT_EQ(ForbiddenOutput(session.Output()), std::vector<std::string>{});
  EXPECT_EQ(session.Title(), "");
  EXPECT_EQ(session.Bells(), 0);
}

// A directory whose name carries controls is entered and left by its raw
// bytes, and a hostile file in it is converted there.
TEST(HostileDirectoryNameTest, EnteredConvertedInAndLeft) {
  TempDir dir;
  const std::string sub = "sub\x1B]0;pwned\x07\n\xFF";
  const std::string inner = "inner\x1B[2J";
  const std::string bitmap = MakeSampleBitmap(21);
  dir.MakeDir(sub);
  dir.Write(sub + "/" + inner + ".bmp", bitmap);
  PtySession session(ProgramIn(dir.path()));
  ASSERT_TRUE(Shows(session, "Items : 2"));
  EXPECT_TRUE(
      RowIs(session.RowText(5), "║ sub←]0;pwned•◙\uFFFD", "│► SUBDIR ◄│"))
      << session.RowText(5);

  session.Send(kKeyDown);
  session.Send(kKeyEnter);
  ASSERT_TRUE(session.WaitFor([&] {
    return RowIs(session.RowText(5), "║ inner←[2J.bmp", "│      6206│");
  })) << session.ScreenText();
  session.Send(kKeyDown);
  session.Send(kKeyEnter);
  const std::string screen_path = dir.Join(sub + "/" + inner + ".scr");
  ASSERT_TRUE(session.WaitFor([&] {
    return access(screen_path.c_str(), F_OK) == 0 &&
           session.RowText(24).starts_with("Succesfully completed.");
  })) << session.ScreenText();
  ASSERT_TRUE(session.WaitQuiet());
  EXPECT_TRUE(RowIs(session.RowText(21), "File : inner←[2J.bmp"))
      << session.RowText(21);
  EXPECT_EQ(ReadFile(screen_path), ExpectedScreenFile(bitmap));
  EXPECT_EQ(dir.Names(sub),
            (std::vector<std::string>{inner + ".bmp", inner + ".scr"}));

  session.Send(kKeyEnter);  // the bar is back on ".."
  ASSERT_TRUE(session.WaitFor([&] {
    return RowIs(session.RowText(5), "║ sub←]0;pwned•◙\uFFFD", "│► SUBDIR ◄│");
  })) << session.ScreenText();
  QuitNormally(session);
  EXPECT_EQ(session.Title(), "");
  EXPECT_EQ(session.Bells(), 0);
  EXPECT_THAT(session.Output(), Not(HasSubstr(sub)));
  EXPECT_THAT(session.Output(), Not(HasSubstr(inner)));
  EXPECT_EQ(ForbiddenOutput(session.Output()), std::vector<std::string>{});
}

// A chosen file with controls in its name that is gone before Enter: the
// fatal report on the normal screen names it by its glyphs, and nothing of
// the name acts on the terminal the program has just given back.
TEST(HostileNameFatalReportTest, NamesTheFileSafely) {
  TempDir dir;
  const std::string base = "gone\x1B]0;pwned\x07\x1B[2J\x1B[31m";
  dir.Write(base + ".bmp", MakeSampleBitmap(9));
  PtySession session(ProgramIn(dir.path()));
  ASSERT_TRUE(Shows(session, "Selected : 0"));
  session.Send(kKeyDown);
  ASSERT_TRUE(session.WaitQuiet());
  ASSERT_EQ(std::remove(dir.Join(base + ".bmp").c_str()), 0);
  session.Send(kKeyEnter);
  const auto exit = session.WaitExit();
  ASSERT_TRUE(exit) << "the program did not end";
  EXPECT_EQ(exit->Status(), 217);
  ExpectRestored(session);
  EXPECT_THAT(session.ScreenText(),
              HasSubstr("morvane: " + dir.Join("gone←]0;pwned•←[2J←[31m.bmp") +
                        ": File not found"));
  EXPECT_EQ(session.Title(), "");
  EXPECT_EQ(session.Bells(), 0);
  EXPECT_THAT(session.Output(), Not(HasSubstr(base)));
  EXPECT_EQ(ForbiddenOutput(session.Output()), std::vector<std::string>{});
}

}  // namespace
}  // namespace morvane::testing
