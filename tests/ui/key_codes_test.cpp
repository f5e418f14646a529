#include "ui/key_codes.hpp"

#include <gtest/gtest.h>

#include "support/test_console.hpp"

namespace morvane::ui {
namespace {

using testing::ScriptExhausted;
using testing::TestConsole;
using text::PcKey;

TEST(WaitKey, BuildsTheCodeOfEachKey) {
  const struct {
    const char* name;
    PcKey key;
    KeyCode code;
  } cases[] = {
      {"Enter", {13, 0x1C}, kKeyEnter},
      {"keypad Enter", {13, 0xE0}, kKeyEnter},
      {"Esc", {27, 0x01}, kKeyEsc},
      {"Space", {' ', 0x39}, kKeySpace},
      {"*", {'*', 0x37}, kKeyStar},
      {"+", {'+', 0x4E}, kKeyPlus},
      {"-", {'-', 0x4A}, kKeyMinus},
      {"keypad Up", {0, 0x48}, kKeyUp},
      {"cursor block Up", {0xE0, 0x48}, kKeyUp},
      {"cursor block Down", {0xE0, 0x50}, kKeyDown},
      {"Home", {0xE0, 0x47}, kKeyHome},
      {"End", {0, 0x4F}, kKeyEnd},
      {"PgUp", {0, 0x49}, kKeyPgUp},
      {"PgDn", {0xE0, 0x51}, kKeyPgDn},
      {"Left", {0, 0x4B}, kKeyLeft},
      {"Right", {0, 0x4D}, kKeyRight},
      {"Insert", {0xE0, 0x52}, kKeyInsert},
      {"Alt+X is not '-'", {0, 0x2D}, 0x2D00},
      {"F1", {0, 0x3B}, 0x3B00},
      {"character 224", {0xE0, 0}, 224},
  };
  for (const auto& c : cases) {
    TestConsole t;
    t.keys.AddRaw(c.key);
    EXPECT_EQ(WaitKey(t.console), c.code) << c.name;
    EXPECT_FALSE(t.console.KeyWaiting()) << c.name << ": a byte was left";
  }
}

TEST(WaitKey, ReadsBothBytesOfAnExtendedKeyInOneCall) {
  // Reading only the 0 of Up would leave its scan code, 0x48, to come back
  // from the next call as the character 'H'.
  TestConsole t;
  t.keys.AddRaw({0, 0x48});
  t.keys.Add('a');
  EXPECT_EQ(WaitKey(t.console), kKeyUp);
  EXPECT_EQ(t.keys.Waits(), 1);
  EXPECT_EQ(WaitKey(t.console), 'a');
  EXPECT_EQ(t.keys.Waits(), 2);
}

TEST(WaitKey, WaitsForANewKeyAfterUp) {
  TestConsole t;
  t.keys.AddRaw({0xE0, 0x48});
  EXPECT_EQ(WaitKey(t.console), kKeyUp);
  EXPECT_THROW(WaitKey(t.console), ScriptExhausted);
}

TEST(WaitKey, IgnoresAKeyWithoutACode) {
  TestConsole t;
  t.keys.AddRaw({0, 0});
  t.keys.AddRaw({0, 0});
  t.keys.Add(kKeyEsc);
  EXPECT_EQ(WaitKey(t.console), kKeyEsc);
  EXPECT_EQ(t.keys.Waits(), 3);
}

TEST(PollKey, ReturnsZeroAtOnceWithNoKeyWaiting) {
  TestConsole t;
  EXPECT_EQ(PollKey(t.console), kKeyNone);
  EXPECT_EQ(t.keys.Waits(), 0);
}

TEST(PollKey, TakesAWaitingKey) {
  const struct {
    PcKey key;
    KeyCode code;
  } cases[] = {{{13, 0x1C}, kKeyEnter}, {{0xE0, 0x48}, kKeyUp}};
  for (const auto& c : cases) {
    TestConsole t;
    t.keys.AddRaw(c.key);
    EXPECT_EQ(PollKey(t.console), c.code);
    EXPECT_EQ(t.keys.Remaining(), 0u);
    EXPECT_FALSE(t.console.KeyWaiting());
    EXPECT_EQ(PollKey(t.console), kKeyNone);
  }
}

}  // namespace
}  // namespace morvane::ui
