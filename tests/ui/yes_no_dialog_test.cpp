#include "ui/yes_no_dialog.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "support/scripted_keys.hpp"
#include "support/test_console.hpp"
#include "text/console.hpp"
#include "ui/key_codes.hpp"

namespace morvane::ui {
namespace {

using testing::TestConsole;

const std::string kTitle = " Morvane ";
const std::string kQuestion = "Do you want to quit this program ?";

std::string Repeat(const std::string& piece, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += piece;
  return text;
}

std::string AttrRun(const std::string& attr, int count) {
  return Repeat(attr, count);
}

// The driver's quit question: W = 34, X = 21, the box spans columns 21-59.
TEST(YesNoDialogTest, QuitQuestionBoxCellsAndAttributes) {
  TestConsole tc;
  tc.keys.Add(kKeyEnter);
  EXPECT_FALSE(AskYesNo(tc.console, kTitle, kQuestion));

  // The title starts at window column 15, screen column 35.
  EXPECT_EQ(tc.Text(9, 21, 59),
            "╔" + Repeat("═", 13) + kTitle + Repeat("═", 15) + "╗");
  const std::string side = "║" + Repeat(" ", 37) + "║";
  EXPECT_EQ(tc.Text(10, 21, 59), side);
  EXPECT_EQ(tc.Text(11, 21, 59), "║ " + kQuestion + "  ║");
  EXPECT_EQ(tc.Text(12, 21, 59), side);
  EXPECT_EQ(tc.Text(13, 21, 59),
            "║" + Repeat(" ", 13) + " Yes  No " + Repeat(" ", 15) + "║");
  EXPECT_EQ(tc.Text(14, 21, 59), side);
  EXPECT_EQ(tc.Text(15, 21, 59), "╚" + Repeat("═", 37) + "╝");

  for (int row : {9, 10, 11, 12, 14, 15}) {
    EXPECT_EQ(tc.AttrMap(row, 21, 59), AttrRun("7F", 39)) << "row " << row;
  }
  // " Yes " at 35-39 black on grey, " No " at 40-43 black on cyan.
  EXPECT_EQ(tc.AttrMap(13, 21, 59), AttrRun("7F", 14) + AttrRun("70", 5) +
                                        AttrRun("30", 4) + AttrRun("7F", 16));

  // Nothing outside the box: not the columns beside it, not row 16 below
  // it (part of the window), not row 8 above.
  for (int row = 8; row <= 16; ++row) {
    EXPECT_EQ(tc.Text(row, 20, 20), " ") << "row " << row;
    EXPECT_EQ(tc.Text(row, 60, 60), " ") << "row " << row;
    EXPECT_EQ(tc.Attr(20, row), 0x07) << "row " << row;
    EXPECT_EQ(tc.Attr(60, row), 0x07) << "row " << row;
  }
  EXPECT_EQ(tc.Row(8), std::string(80, ' '));
  EXPECT_EQ(tc.Row(16), std::string(80, ' '));
  EXPECT_EQ(tc.AttrMap(16), AttrRun("07", 80));
}

// Two short texts: W = 12, X = 32, the box spans columns 32-48 (17 wide) and
// the buttons start at window column 4, screen column 35.
TEST(YesNoDialogTest, ShortTextsGiveTheSmallestBox) {
  TestConsole tc;
  tc.keys.Add({kKeyRight, kKeyEnter});
  EXPECT_TRUE(AskYesNo(tc.console, "Abc", "Sure ?"));

  // Title (3 characters) at window column (16 - 3) / 2 + 1 = 7; question
  // (6 characters) at window column 6.
  EXPECT_EQ(tc.Text(9, 32, 48), "╔═════Abc═══════╗");
  EXPECT_EQ(tc.Text(10, 32, 48), "║               ║");
  EXPECT_EQ(tc.Text(11, 32, 48), "║    Sure ?     ║");
  EXPECT_EQ(tc.Text(13, 32, 48), "║   Yes  No     ║");
  EXPECT_EQ(tc.Text(15, 32, 48), "╚═══════════════╝");
  // Yes selected now: " Yes " on cyan, " No " on grey.
  EXPECT_EQ(tc.AttrMap(13, 32, 48), AttrRun("7F", 3) + AttrRun("30", 5) +
                                        AttrRun("70", 4) + AttrRun("7F", 5));
  EXPECT_EQ(tc.Text(9, 31, 31), " ");
  EXPECT_EQ(tc.Text(9, 49, 49), " ");
  EXPECT_EQ(tc.Attr(31, 12), 0x07);
  EXPECT_EQ(tc.Attr(49, 12), 0x07);
}

TEST(YesNoDialogTest, TitleLongerThanQuestionSetsTheWidth) {
  TestConsole tc;
  tc.keys.Add(kKeyEsc);
  const std::string title = "A title of twenty-six text";  // 26 characters
  EXPECT_FALSE(AskYesNo(tc.console, title, "Short ?"));
  // W = 26, X = 25: the box spans columns 25-55, the title at column 27,
  // the question at window column (30 - 7) / 2 + 1 = 12.
  EXPECT_EQ(tc.Text(9, 25, 55), "╔═" + title + "══╗");
  EXPECT_EQ(tc.Text(11, 25, 55),
            "║" + Repeat(" ", 10) + "Short ?" + Repeat(" ", 12) + "║");
  EXPECT_EQ(tc.Text(15, 25, 55), "╚" + Repeat("═", 29) + "╝");
  // Buttons at window column (26 - 3) / 2 = 11, screen column 35.
  EXPECT_EQ(tc.Text(13, 35, 43), " Yes  No ");
  EXPECT_EQ(tc.Text(9, 24, 24), " ");
  EXPECT_EQ(tc.Text(9, 56, 56), " ");
}

// The box stands at rows 9 to 15 whatever the screen's height.
TEST(YesNoDialogTest, FiftyRowScreenUsesTheSameRows) {
  TestConsole tc(text::kScreenMode50Rows);
  tc.keys.Add(kKeyEnter);
  EXPECT_FALSE(AskYesNo(tc.console, kTitle, kQuestion));
  EXPECT_EQ(tc.Text(9, 21, 21), "╔");
  EXPECT_EQ(tc.Text(15, 21, 59), "╚" + Repeat("═", 37) + "╝");
  EXPECT_EQ(tc.Text(13, 35, 43), " Yes  No ");
  EXPECT_EQ(tc.Row(8), std::string(80, ' '));
  EXPECT_EQ(tc.Row(16), std::string(80, ' '));
  EXPECT_EQ(tc.console.Screen().WindowBottom(), 16);
}

TEST(YesNoDialogTest, LeavesTheBoxWindowAndLightGreyOnBlack) {
  TestConsole tc;
  tc.keys.Add({kKeyLeft, kKeySpace});
  EXPECT_TRUE(AskYesNo(tc.console, kTitle, kQuestion));
  const auto& screen = tc.console.Screen();
  EXPECT_EQ(screen.WindowLeft(), 21);
  EXPECT_EQ(screen.WindowTop(), 9);
  EXPECT_EQ(screen.WindowRight(), 59);
  EXPECT_EQ(screen.WindowBottom(), 16);
  EXPECT_EQ(screen.Attribute(), 0x07);
  EXPECT_TRUE(screen.CursorHidden());
  EXPECT_EQ(tc.keys.Remaining(), 0u);
}

// A keyboard that, each time the dialog waits, notes what the buttons look
// like and then scribbles over them, so the next note shows whether the
// dialog drew them again after the key it was given.
class ButtonWatchingKeys : public text::KeySource {
 public:
  ButtonWatchingKeys(std::initializer_list<std::uint16_t> codes)
      : script_(codes) {}
  void Watch(text::TextScreen& screen) { screen_ = &screen; }

  bool KeyReady() override { return script_.KeyReady(); }
  text::PcKey WaitForKey() override {
    Note();
    Scribble();
    return script_.WaitForKey();
  }
  // What the buttons showed at each wait and once more at the end.
  std::vector<std::string> notes;
  void Note() {
    std::string note;
    for (int column = 35; column <= 43; ++column) {
      note += screen_->At(column, 13).glyph;
      note += screen_->At(column, 13).attribute == 0x30 ? '^' : '_';
    }
    notes.push_back(note);
  }

 private:
  void Scribble() {
    text::TextScreen& s = *screen_;
    const int left = s.WindowLeft(), top = s.WindowTop();
    const int right = s.WindowRight(), bottom = s.WindowBottom();
    const int x = s.CursorColumn(), y = s.CursorRow();
    const text::TextAttribute attribute = s.Attribute();
    s.SetTextWindow(35, 13, 43, 13);
    s.SetAttribute(0x07);
    s.WriteText("#########");
    s.SetTextWindow(left, top, right, bottom);
    s.MoveCursor(x, y);
    s.SetAttribute(attribute);
  }

  testing::ScriptedKeys script_;
  text::TextScreen* screen_ = nullptr;
};

struct KeyCase {
  const char* what;
  std::initializer_list<std::uint16_t> keys;
  bool answer;
};

constexpr char kNoSelected[] = " _Y_e_s_ _ ^N^o^ ^";
constexpr char kYesSelected[] = " ^Y^e^s^ ^ _N_o_ _";

TEST(YesNoDialogTest, KeyTable) {
  const KeyCase cases[] = {
      {"Enter at once", {kKeyEnter}, false},
      {"Space at once", {kKeySpace}, false},
      {"Right, Enter", {kKeyRight, kKeyEnter}, true},
      {"Left, Enter", {kKeyLeft, kKeyEnter}, true},
      {"Right, Space", {kKeyRight, kKeySpace}, true},
      {"Right, Right, Enter", {kKeyRight, kKeyRight, kKeyEnter}, false},
      {"Left, Right, Enter", {kKeyLeft, kKeyRight, kKeyEnter}, false},
      {"Esc while Yes is selected", {kKeyRight, kKeyEsc}, false},
      {"Esc at once", {kKeyEsc}, false},
      {"Y changes nothing", {'Y', 'y', kKeyEnter}, false},
      {"N after Right changes nothing", {kKeyRight, 'N', 'n', kKeyEnter}, true},
      {"Up, Down, Tab change nothing",
       {kKeyRight, kKeyUp, kKeyDown, 9, kKeyEnter},
       true},
      {"Home, End, Insert change nothing",
       {kKeyHome, kKeyEnd, kKeyInsert, kKeyEnter},
       false},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.what);
    text::IoStatus io;
    ButtonWatchingKeys keys(c.keys);
    text::Console console(text::kScreenMode25Rows, keys, nullptr, io);
    keys.Watch(console.Screen());
    EXPECT_EQ(AskYesNo(console, kTitle, kQuestion), c.answer);
    keys.Note();

    // Before the first key " No " is selected; after every key, ignored
    // ones and the last included, the buttons are drawn again for the
    // selection that key left.
    ASSERT_EQ(keys.notes.size(), c.keys.size() + 1);
    EXPECT_EQ(keys.notes[0], kNoSelected);
    bool yes = false;
    std::size_t index = 1;
    for (std::uint16_t key : c.keys) {
      if (key == kKeyLeft || key == kKeyRight) yes = !yes;
      if (key == kKeyEsc) yes = false;
      EXPECT_EQ(keys.notes[index], yes ? kYesSelected : kNoSelected)
          << "after key " << index;
      ++index;
    }
  }
}

// A failed write must stop the dialog through the fatal error path rather
// than go on drawing into a broken console.
TEST(YesNoDialogTest, PendingErrorStopsTheDialog) {
  TestConsole tc;
  tc.keys.Add(kKeyEnter);
  tc.io.Fail(text::kIoDiskFull);
  EXPECT_THROW(AskYesNo(tc.console, kTitle, kQuestion), text::FatalError);
  EXPECT_EQ(tc.keys.Remaining(), 1u);
}

}  // namespace
}  // namespace morvane::ui
