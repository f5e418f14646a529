/*
 * Drives the console against an in-memory screen and scripted keys, then checks cells, cursor,
 * attributes, bells and the number of keys waited for. Text goes through the write calls to the
 * screen unless an error is pending in the IoStatus the console shares with its caller. Keys
 * arrive as pairs of character and scan code and are handed out byte by byte. A display, where one
 * is given, receives the screen before a wait for a key or on an explicit present.
 */
#include "text/console.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scripted_keys.hpp"
#include "support/test_console.hpp"

namespace morvane::text {
namespace {

using testing::ScriptedKeys;
using testing::TestConsole;

// Records what was on screen, and how many keys had been waited for, each
// time the console presents.
class RecordingDisplay : public Display {
 public:
  explicit RecordingDisplay(const ScriptedKeys& keys) : keys_(keys) {}
  void Present(const TextScreen& screen) override {
    first_rows_.push_back(screen.RowText(1).substr(0, 10));
    waits_at_present_.push_back(keys_.Waits());
  }
  std::vector<std::string> first_rows_;
  std::vector<int> waits_at_present_;

 private:
  // Held by reference so that each present reads the current count; the keys must outlive the
  // display.
  const ScriptedKeys& keys_;
};

TEST(Console, ScreenSizeFollowsTheScreenMode) {
  const struct {
    std::uint16_t mode;
    int rows;
  } cases[] = {{kScreenMode25Rows, 25}, {kScreenMode50Rows, 50}, {2, 50}};
  // Mode 2 is passed as a raw number and must be reported back unchanged, although it gets the
  // same 50 rows as the named mode.
  for (const auto& c : cases) {
    TestConsole t(c.mode);
    EXPECT_EQ(t.console.ScreenMode(), c.mode);
    EXPECT_EQ(t.console.Screen().Columns(), 80) << "mode " << c.mode;
    EXPECT_EQ(t.console.Screen().Rows(), c.rows) << "mode " << c.mode;
    EXPECT_EQ(t.console.Screen().WindowBottom(), c.rows) << "mode " << c.mode;
  }
}

TEST(Console, WriteNumberIsSignedDecimalWithNothingAdded) {
  const struct {
    std::int64_t number;
    const char* text;
  } cases[] = {{0, "0|"},
               {7, "7|"},
               {-1, "-1|"},
               {12411, "12411|"},
               {2147483647, "2147483647|"},
               {-2147483648LL, "-2147483648|"}};
  for (const auto& c : cases) {
    TestConsole t;
    t.console.WriteNumber(c.number);
    // The bar marks the end of the number: a space before or after the digits would push it out of
    // the compared columns.
    t.console.WriteText("|");
    EXPECT_EQ(t.Text(1, 1, static_cast<int>(std::string(c.text).size())),
              c.text);
  }
}

TEST(Console, WriteLineEndIsCarriageReturnThenLineFeed) {
  TestConsole t;
  t.console.MoveCursor(5, 3);
  t.console.WriteText("ab");
  t.console.WriteLineEnd();
  // The cursor stood at column 7 of row 3, so finding the c in column 1 of row 4 takes both the
  // return and the feed.
  t.console.WriteText("c");
  EXPECT_EQ(t.Text(3, 5, 6), "ab");
  EXPECT_EQ(t.Text(4, 1, 2), "c ");
}

TEST(Console, WriteCharWritesOneCharacter) {
  TestConsole t;
  // Seven characters fill eight cells because U+6F22 takes two. 0x10 is drawn as its PC glyph,
  // while the surrogate 0xD800 and the out-of-range 0x110000 each become U+FFFD. The cursor ends
  // in column 9, since the bell takes no cell.
  const char32_t characters[] = {U'\u2554', 0x10,   'A',     0xE9,
                                 U'\u6F22', 0xD800, 0x110000};
  for (char32_t ch : characters) t.console.WriteChar(ch);
  t.console.WriteChar(7);  // the bell acts
  EXPECT_EQ(t.Text(1, 1, 8),
            "\u2554\u25BA"
            "A\u00E9\u6F22\uFFFD\uFFFD");
  EXPECT_EQ(t.console.Screen().CursorColumn(), 9);
  EXPECT_EQ(t.console.Screen().TakeBells(), 1);
}

TEST(Console, WritesDoNothingWhileAnErrorIsPending) {
  TestConsole t;
  t.console.WriteText("ok");
  // The console was built with this same status object, so failing it here is what stops the
  // writes below.
  t.io.Fail(kIoDiskFull, "/tmp/x.scr");
  t.console.WriteText("lost");
  t.console.WriteChar('!');
  t.console.WriteNumber(42);
  t.console.WriteLineEnd();
  t.console.WriteText("\x07");
  EXPECT_EQ(t.Text(1, 1, 8), "ok      ");
  EXPECT_EQ(t.Text(2, 1, 4), "    ");
  EXPECT_EQ(t.console.Screen().CursorColumn(), 3);
  EXPECT_EQ(t.console.Screen().CursorRow(), 1);
  EXPECT_EQ(t.console.Screen().TakeBells(), 0);

  // The window, cursor and colours still follow the program.
  t.console.MoveCursor(1, 5);
  t.console.SetBackground(1);
  EXPECT_EQ(t.console.Screen().CursorRow(), 5);
  // Background 1 fills the high four bits and the unchanged foreground 7 the low four: 1 * 16 + 7
  // = 0x17.
  EXPECT_EQ(t.console.Screen().Attribute(), 0x17);

  // Taking the error lets writes through again, and they continue at row 5, where the cursor was
  // moved while the error was pending.
  t.io.Take();
  t.console.WriteText("back");
  EXPECT_EQ(t.Text(5, 1, 4), "back");
}

TEST(Console, HideCursorHidesTheScreensCursor) {
  TestConsole t;
  t.console.HideCursor();
  EXPECT_TRUE(t.console.Screen().CursorHidden());
}

// A key is a pair of character and scan code. Character 0 is sent as 0 followed by the scan code,
// even when that is 0 too. Character 0xE0 is sent the same way only if its scan code is not 0;
// otherwise it is an ordinary character and takes one byte.
TEST(Console, ReadKeyByteFollowsTheKeyboardProtocol) {
  const struct {
    const char* name;
    PcKey key;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"ordinary key", {'a', 0x1E}, {'a'}},
      {"Enter", {13, 0x1C}, {13}},
      {"keypad Enter", {13, 0xE0}, {13}},
      {"keypad Up", {0, 0x48}, {0, 0x48}},
      {"cursor block Up", {0xE0, 0x48}, {0, 0x48}},
      {"Alt+X", {0, 0x2D}, {0, 0x2D}},
      {"character 0xE0 without scan code", {0xE0, 0}, {0xE0}},
      {"no code at all", {0, 0}, {0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestConsole t;
    t.keys.AddRaw(c.key);
    t.keys.Add('z');
    for (std::uint8_t expected : c.bytes) {
      EXPECT_EQ(t.console.ReadKeyByte(), expected);
    }
    // The second byte comes from the key already fetched, so two bytes still cost one wait. This
    // has to be checked before z is read, which waits again.
    EXPECT_EQ(t.keys.Waits(), 1);
    EXPECT_EQ(t.console.ReadKeyByte(), 'z');  // nothing of the key was left
  }
}

TEST(Console, KeyWaitingIsTrueForAHeldBackScanCode) {
  TestConsole t;
  EXPECT_FALSE(t.console.KeyWaiting());
  t.keys.AddRaw({0xE0, 0x48});
  EXPECT_TRUE(t.console.KeyWaiting());
  EXPECT_EQ(t.console.ReadKeyByte(), 0);
  // The key source is already empty here, so the true result below can only come from the
  // held-back scan code.
  EXPECT_EQ(t.keys.Remaining(), 0u);
  EXPECT_TRUE(t.console.KeyWaiting());  // between the two bytes
  EXPECT_EQ(t.console.ReadKeyByte(), 0x48);
  EXPECT_FALSE(t.console.KeyWaiting());
  EXPECT_EQ(t.keys.Waits(), 1);  // KeyWaiting never waited
}

TEST(Console, PresentsTheScreenBeforeWaitingForAKey) {
  IoStatus io;
  ScriptedKeys keys{'x', 0x4800};
  RecordingDisplay display(keys);
  Console console(kScreenMode25Rows, keys, &display, io);

  console.WriteText("first");
  console.ReadKeyByte();
  console.WriteText(" next");
  console.ReadKeyByte();  // 0 of Up
  console.ReadKeyByte();  // its scan code: no wait, so nothing presented
  console.Present();

  // The first read presents "first" with no key waited for yet, the second presents "first next"
  // after one wait, and the explicit present comes after two. A present for the held-back scan
  // code would add a fourth entry.
  EXPECT_EQ(
      display.first_rows_,
      (std::vector<std::string>{"first     ", "first next", "first next"}));
  EXPECT_EQ(display.waits_at_present_, (std::vector<int>{0, 1, 2}));
}

TEST(Console, WorksWithoutADisplay) {
  TestConsole t;
  t.keys.Add('q');
  t.console.Present();
  EXPECT_EQ(t.console.ReadKeyByte(), 'q');
}

TEST(ScreenRowsTest, Mode3Gives25RowsEveryOtherMode50) {
  EXPECT_EQ(ScreenRows(3), 25);
  // 259 is 0x103, whose low byte is 3; its 50 rows show that the whole 16-bit mode is compared.
  for (std::uint16_t mode : {259, 7, 2, 0, 0xFFFF}) {
    EXPECT_EQ(ScreenRows(mode), 50) << mode;
  }
}

}  // namespace
}  // namespace morvane::text

namespace morvane::text {
namespace {

// The screen recorded bells and nothing sounded them: each present hands
// the bells rung since the last one to the display.
TEST(Console, PresentingSoundsTheBellsRung) {
  struct BellDisplay : Display {
    void Present(const TextScreen&) override {}
    void Ring(int bells) override { rung.push_back(bells); }
    std::vector<int> rung;
  } display;
  testing::ScriptedKeys keys;
  IoStatus io;
  Console console(kScreenMode25Rows, keys, &display, io);
  console.WriteText("a\x07\x07");
  console.Present();
  console.Present();
  console.WriteChar(7);
  console.Present();
  // The second present has no new bells and must not call Ring at all, or a 0 would stand between
  // the 2 and the 1.
  EXPECT_EQ(display.rung, (std::vector<int>{2, 1}));
}

}  // namespace
}  // namespace morvane::text
