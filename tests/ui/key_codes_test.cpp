/*
 * Checks that WaitKey and PollKey turn raw key pairs into single key codes, and that CodeOf gives
 * the same codes for keys decoded from terminal bytes. The console tests script their keys before
 * the call, then compare the returned code with what the script still holds or how often it was
 * waited on. The last test uses no console and feeds a KeyDecoder directly.
 */
#include "ui/key_codes.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/test_console.hpp"
#include "text/key_decoder.hpp"
#include "text/pc_keys.hpp"

namespace morvane::ui {
namespace {

using testing::ScriptExhausted;
using testing::TestConsole;
using text::PcKey;

TEST(WaitKey, BuildsTheCodeOfEachKey) {
  const struct {
    const char* name;
    // The character byte, then the scan code. A first byte of 0 or 0xE0 marks an extended key,
    // whose expected code has the scan code in its high byte: {0, 0x2D} gives 0x2D00, distinct
    // from '-', which is 0x2D. With scan code 0, 0xE0 is a character itself, 224.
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
  // One wait covers both bytes; the count reaches 2 only when 'a' is fetched.
  EXPECT_EQ(t.keys.Waits(), 1);
  EXPECT_EQ(WaitKey(t.console), 'a');
  EXPECT_EQ(t.keys.Waits(), 2);
}

TEST(WaitKey, WaitsForANewKeyAfterUp) {
  TestConsole t;
  t.keys.AddRaw({0xE0, 0x48});
  EXPECT_EQ(WaitKey(t.console), kKeyUp);
  // The script is empty by now, so a real wait throws; a leftover scan code would be returned
  // instead.
  EXPECT_THROW(WaitKey(t.console), ScriptExhausted);
}

TEST(WaitKey, IgnoresAKeyWithoutACode) {
  TestConsole t;
  t.keys.AddRaw({0, 0});
  t.keys.AddRaw({0, 0});
  t.keys.Add(kKeyEsc);
  EXPECT_EQ(WaitKey(t.console), kKeyEsc);
  // Three waits show that the two {0, 0} pairs were consumed and skipped inside the one call.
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

// Each key the program acts on comes from the bytes of some terminal: the
// key decoder turns one of its common forms into that key's code.
TEST(KeyCodes, EachKeyTheProgramReadsComesFromATerminalsBytes) {
  // A new key is covered only once it is added to this list.
  for (const KeyCode code :
       {kKeyEnter, kKeyEsc, kKeySpace, kKeyStar, kKeyPlus, kKeyMinus, kKeyHome,
        kKeyUp, kKeyPgUp, kKeyLeft, kKeyRight, kKeyEnd, kKeyDown, kKeyPgDn,
        kKeyInsert}) {
    SCOPED_TRACE(code);
    bool typed = false;
    // Plain characters, and then the sequences of the extended keys.
    for (const std::string bytes : {"\r", "\x1B", " ", "*", "+", "-"}) {
      text::KeyDecoder decoder;
      decoder.Feed(bytes);
      // A lone 0x1B could also begin a longer sequence, so the delay has to pass before Next can
      // report Esc.
      decoder.Wait(text::KeyDecoder::kKeyDelayMilliseconds);
      const auto event = decoder.Next();
      typed = typed || (event && event->key && CodeOf(*event->key) == code);
    }
    for (const text::CommonForm& form : text::kCommonForms) {
      text::KeyDecoder decoder;
      decoder.Feed(form.sequence);
      const auto event = decoder.Next();
      // An event need not carry a key, so both are tested before the dereference.
      typed = typed || (event && event->key && CodeOf(*event->key) == code);
    }
    EXPECT_TRUE(typed);
  }
}

}  // namespace
}  // namespace morvane::ui
