#include "text/key_decoder.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace morvane::text {
namespace {

// What the decoder gave, one word per event: the key's code as the program
// reads it (scan code x 256 + character) in hex, or "-" for an ignored
// sequence.
std::string Take(KeyDecoder& decoder, std::string* bytes = nullptr) {
  std::string words;
  while (const auto event = decoder.Next()) {
    if (!words.empty()) words += ' ';
    if (bytes != nullptr) *bytes += event->sequence;
    if (!event->key) {
      words += '-';
      continue;
    }
    char code[5];
    std::snprintf(code, sizeof code, "%04X",
                  event->key->scan * 256u + event->key->character);
    words += code;
  }
  return words;
}

// Feeds `bytes` and lets the key delay pass: every byte is then decoded.
std::string Decode(KeyDecoder& decoder, const std::string& bytes) {
  decoder.Feed(bytes);
  decoder.Wait(KeyDecoder::kKeyDelayMilliseconds);
  std::string seen;
  const std::string words = Take(decoder, &seen);
  EXPECT_EQ(seen, bytes) << "every byte belongs to exactly one event";
  EXPECT_EQ(decoder.MillisecondsLeft(), -1);
  return words;
}

struct KeyCase {
  const char* bytes;
  const char* events;
};

// The keys of a terminal type as its description lists them (the parts
// that matter here, as infocmp shows them), and what each sequence it
// sends gives.
struct TerminalType {
  const char* term;
  std::vector<KeyBinding> description;
  std::vector<KeyCase> keys;
};

constexpr PcKey Scan(std::uint8_t scan) { return {0, scan}; }
constexpr PcKey Char(char c) { return {static_cast<std::uint8_t>(c), 0}; }

// Keys every terminal type below sends alike.
const std::vector<KeyCase> kCommonKeys = {
    {"\x1B[2~", "5200"},
    {"\x1B[3~", "5300"},
    {"\x1B[5~", "4900"},
    {"\x1B[6~", "5100"},
    {"\x1B[15~", "3F00"},
    {"\x1B[17~", "4000"},
    {"\x1B[21~", "4400"},
    {"\x1B[23~", "8500"},
    {"\x1B[24~", "8600"},
    {"\r", "000D"},
    {" ", "0020"},
    {"+", "002B"},
    {"a", "0061"},
    {"\x03", "0003"},
    {"\x1B", "001B"},
    {"\x1Bx", "2D00"},
    {"\x1BX", "2D00"},
    {"\x1B"
     "a",
     "1E00"},
    {"\x1Bz", "2C00"},
    {"\x1BO", "1800"},
    // Sequences nobody lists: read whole, no key.
    {"\x1B[1;5B", "-"},
    {"\x1B[1;2C", "-"},
    {"\x1B[5;5~", "-"},
    {"\x1B[200~", "-"},
    {"\x1B[?64;1;2c", "-"},
    {"\x1B[ q", "-"},
    {"\x1BOZ", "-"},
    {"\x1BO5B", "-"},
    {"\x1B[1;1;1;1;1Z", "-"},
    // Alt+[ (the fault: it acted as Esc and then "[").
    {"\x1B[", "-"},
};

const std::vector<KeyBinding> kXtermDescription = {
    {"\x1BOA", Scan(0x48)},      {"\x1BOB", Scan(0x50)}, {"\x1BOC", Scan(0x4D)},
    {"\x1BOD", Scan(0x4B)},      {"\x1BOH", Scan(0x47)}, {"\x1BOF", Scan(0x4F)},
    {"\x7F", Char('\b')},        {"\x1B[Z", Scan(0x0F)}, {"\x1BOM", Char('\r')},
    {"\x1B[1;2P", std::nullopt},  // kf13
};

const std::vector<KeyCase> kXtermKeys = {
    // Application mode, which the program asks for, and normal mode.
    {"\x1BOA", "4800"},
    {"\x1BOB", "5000"},
    {"\x1BOC", "4D00"},
    {"\x1BOD", "4B00"},
    {"\x1BOH", "4700"},
    {"\x1BOF", "4F00"},
    {"\x1B[A", "4800"},
    {"\x1B[B", "5000"},
    {"\x1B[C", "4D00"},
    {"\x1B[D", "4B00"},
    {"\x1B[H", "4700"},
    {"\x1B[F", "4F00"},
    {"\x1BOP", "3B00"},
    {"\x1BOQ", "3C00"},
    {"\x1BOR", "3D00"},
    {"\x1BOS", "3E00"},
    {"\x1BOM", "000D"},
    {"\x1BOk", "002B"},
    {"\x1BOm", "002D"},
    {"\x1BOj", "002A"},
    {"\x1BOo", "002F"},
    {"\x1BOw", "4700"},
    {"\x1BOx", "4800"},
    {"\x1BOy", "4900"},
    {"\x1BOt", "4B00"},
    {"\x1BOu", "4C00"},
    {"\x1BOv", "4D00"},
    {"\x1BOq", "4F00"},
    {"\x1BOr", "5000"},
    {"\x1BOs", "5100"},
    {"\x1BOp", "5200"},
    {"\x1BOn", "5300"},
    {"\x1BOE", "4C00"},
    {"\x7F", "0008"},
    {"\x1B[Z", "0F00"},
    {"\x1B[1;2P", "-"},
    // Alt with a key that has a sequence of its own is ignored whole.
    {"\x1B\x1BOA", "-"},
    {"\x1B\x1B[A", "-"},
    {"\x1B\x7F", "-"},
};

// screen and tmux describe Home and End in the VT220 form.
const std::vector<KeyBinding> kScreenDescription = {
    {"\x1BOA", Scan(0x48)}, {"\x1BOB", Scan(0x50)},  {"\x1BOC", Scan(0x4D)},
    {"\x1BOD", Scan(0x4B)}, {"\x1B[1~", Scan(0x47)}, {"\x1B[4~", Scan(0x4F)},
    {"\x7F", Char('\b')},   {"\x1B[Z", Scan(0x0F)},
};

const std::vector<KeyCase> kScreenKeys = {
    {"\x1BOA", "4800"},  {"\x1BOB", "5000"},  {"\x1BOC", "4D00"},
    {"\x1BOD", "4B00"},  {"\x1B[1~", "4700"}, {"\x1B[4~", "4F00"},
    {"\x1B[7~", "4700"}, {"\x1B[8~", "4F00"}, {"\x1BOP", "3B00"},
    {"\x7F", "0008"},    {"\x1B[Z", "0F00"},  {"\x1BOk", "002B"},
    {"\x1BOm", "002D"},  {"\x1BOj", "002A"},
};

// The Linux console: normal-mode cursor keys, F1-F5 with a second "[",
// Shift+Tab as Esc and Tab.
const std::vector<KeyBinding> kLinuxDescription = {
    {"\x1B[A", Scan(0x48)},  {"\x1B[B", Scan(0x50)},
    {"\x1B[C", Scan(0x4D)},  {"\x1B[D", Scan(0x4B)},
    {"\x1B[1~", Scan(0x47)}, {"\x1B[4~", Scan(0x4F)},
    {"\x1B[G", Scan(0x4C)},  {"\x7F", Char('\b')},
    {"\x1B\t", Scan(0x0F)},  {"\x1B[[A", Scan(0x3B)},
    {"\x1B[[E", Scan(0x3F)}, {"\x1B[25~", std::nullopt},
    {"\x1A", std::nullopt},  // kspd: Ctrl+Z is the suspend signal first
};

const std::vector<KeyCase> kLinuxKeys = {
    {"\x1B[A", "4800"},  {"\x1B[B", "5000"},  {"\x1B[C", "4D00"},
    {"\x1B[D", "4B00"},  {"\x1B[1~", "4700"}, {"\x1B[4~", "4F00"},
    {"\x1B[G", "4C00"},  {"\x1B[[A", "3B00"}, {"\x1B[[B", "3C00"},
    {"\x1B[[C", "3D00"}, {"\x1B[[D", "3E00"}, {"\x1B[[E", "3F00"},
    {"\x1B\t", "0F00"},  {"\x1B[25~", "-"},   {"\x7F", "0008"},
    {"\x1B[Z", "-"},     {"\x1B[[", "-"},
};

// The VT100 has a keypad of its own whose keys the common forms take as
// the PC keypad's; its PF keys are F1-F4, and Backspace is Ctrl+H.
const std::vector<KeyBinding> kVt100Description = {
    {"\x1BOA", Scan(0x48)}, {"\x1BOB", Scan(0x50)}, {"\x1BOC", Scan(0x4D)},
    {"\x1BOD", Scan(0x4B)}, {"\x1BOq", Scan(0x47)},  // ka1
    {"\x1BOp", Scan(0x4F)},                          // kc1
    {"\x1BOt", Scan(0x3F)},                          // kf5
    {"\x1BOl", Scan(0x42)},                          // kf8
    {"\x1BOx", Scan(0x44)},                          // kf10
    {"\b", Char('\b')},     {"\x1BOM", Char('\r')},
};

const std::vector<KeyCase> kVt100Keys = {
    {"\x1BOA", "4800"}, {"\x1BOP", "3B00"}, {"\x1BOS", "3E00"},
    {"\x1BOq", "4F00"}, {"\x1BOp", "5200"}, {"\x1BOt", "4B00"},
    {"\x1BOx", "4800"}, {"\x1BOl", "4200"}, {"\b", "0008"},
    {"\x7F", "007F"},   {"\x1BOM", "000D"},
};

const TerminalType kTerminalTypes[] = {
    {"xterm-256color", kXtermDescription, kXtermKeys},
    {"xterm", kXtermDescription, kXtermKeys},
    {"screen", kScreenDescription, kScreenKeys},
    {"tmux-256color", kScreenDescription, kScreenKeys},
    {"linux", kLinuxDescription, kLinuxKeys},
    {"vt100", kVt100Description, kVt100Keys},
};

TEST(KeyDecoder, DecodesTheKeysOfEachTerminalType) {
  for (const TerminalType& type : kTerminalTypes) {
    SCOPED_TRACE(type.term);
    KeyDecoder decoder(type.description);
    for (const std::vector<KeyCase>* keys : {&kCommonKeys, &type.keys}) {
      for (const KeyCase& key : *keys) {
        SCOPED_TRACE(::testing::PrintToString(std::string(key.bytes)));
        EXPECT_EQ(Decode(decoder, key.bytes), key.events);
      }
    }
  }
}

// What a byte stream gives, with the key delay passed only at its end.
TEST(KeyDecoder, KeysBackToBackComeApartOnlyBetweenKeys) {
  const KeyCase kCases[] = {
      // A held key repeats its sequence with nothing between.
      {"\x1B[A\x1B[B\x1BOA\x1B[6~\x1B[A", "4800 5000 4800 5100 4800"},
      {"ab\x1B[Bc", "0061 0062 5000 0063"},
      // Esc twice: two Escs, the second not taken for Alt.
      {"\x1B\x1B", "001B 001B"},
      {"\x1B\x1Bx", "001B 001B 0078"},
      // Esc and Enter, Esc and a digit: each key on its own.
      {"\x1B\r", "001B 000D"},
      {"\x1B"
       "5",
       "001B 0035"},
      // Alt+[ and then Up.
      {"\x1B[\x1B[A", "- 4800"},
      // A sequence cut by a byte that cannot be in it: the byte is a key.
      {"\x1B[1;\x03", "- 0003"},
      {"\x1BO5\r", "1800 000D"},
      // A parameter byte after an intermediate one ends the sequence.
      {"\x1B[ 1q", "- 0031 0071"},
      // Characters: UTF-8 up to code 255 is its code; beyond, cut off or
      // invalid, ignored.
      {"\xC3\xA9", "00E9"},
      {"\xE2\x82\xAC"
       "b",
       "- 0062"},
      {"\xC3", "-"},
      {"\xC3"
       "b",
       "- 0062"},
      {"\xC0\xAF", "- -"},
      {"\xED\xA0\x80", "-"},
      {"\x80"
       "b",
       "- 0062"},
  };
  KeyDecoder decoder;
  for (const KeyCase& c : kCases) {
    SCOPED_TRACE(::testing::PrintToString(std::string(c.bytes)));
    EXPECT_EQ(Decode(decoder, c.bytes), c.events);
  }
  // NUL carries no key and the byte after it is read.
  EXPECT_EQ(Decode(decoder, std::string("\0b", 2)), "- 0062");
}

TEST(KeyDecoder, OutsideUtf8EachByteIsACharacter) {
  KeyDecoder decoder({}, false);
  EXPECT_EQ(Decode(decoder, "\xE9\xC3\xA9"), "00E9 00C3 00A9");
  EXPECT_EQ(Decode(decoder, "\x1B[A"), "4800");
}

// The key delay with no clock: what is held, for how long, and what it
// becomes.
TEST(KeyDecoder, ALoneEscWaitsForTheKeyDelay) {
  KeyDecoder decoder;
  EXPECT_EQ(decoder.MillisecondsLeft(), -1);
  decoder.Feed("\x1B");
  EXPECT_EQ(Take(decoder), "");
  EXPECT_EQ(decoder.MillisecondsLeft(), 25);
  decoder.Wait(24);
  EXPECT_EQ(Take(decoder), "");
  EXPECT_EQ(decoder.MillisecondsLeft(), 1);
  decoder.Wait(1);
  EXPECT_EQ(Take(decoder), "001B");
  EXPECT_EQ(decoder.MillisecondsLeft(), -1);
}

TEST(KeyDecoder, EachByteStartsTheKeyDelayAgain) {
  const struct {
    const char* name;
    std::vector<std::pair<std::string, int>> steps;  // bytes, then a wait
    const char* events;
  } kCases[] = {
      {"Alt+X within the delay", {{"\x1B", 24}, {"x", 0}}, "2D00"},
      {"Esc, then x too late", {{"\x1B", 25}, {"x", 0}}, "001B 0078"},
      {"a sequence slowed down", {{"\x1B", 20}, {"[", 20}, {"B", 0}}, "5000"},
      {"Alt+[ after the delay", {{"\x1B", 20}, {"[", 24}}, ""},
      {"Alt+[ and then b", {{"\x1B[", 25}, {"b", 0}}, "- 0062"},
      {"Alt+O", {{"\x1BO", 25}}, "1800"},
      {"a cut-off CSI", {{"\x1B[1;5", 25}, {"B", 0}}, "- 0042"},
      {"the Linux F1 cut", {{"\x1B[[", 25}}, "-"},
      {"Esc twice, apart", {{"\x1B", 25}, {"\x1B", 25}}, "001B 001B"},
      {"Up, nothing held", {{"\x1B[A", 0}}, "4800"},
      {"an unknown CSI", {{"\x1B[1;5B", 0}}, "-"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    KeyDecoder decoder;
    std::string events;
    for (const auto& [bytes, wait] : c.steps) {
      decoder.Feed(bytes);
      decoder.Wait(wait);
      const std::string taken = Take(decoder);
      if (!taken.empty()) events += (events.empty() ? "" : " ") + taken;
    }
    EXPECT_EQ(events, c.events);
  }
}

TEST(KeyDecoder, BytesFedOneByOneGiveTheSameKeys) {
  const std::string stream =
      "\x1B[A\x1BOk\x1B[1;5Bq\xC3\xA9\x1B\x1B[6~\x1B"
      "x\x1B[[A";
  KeyDecoder whole(kLinuxDescription);
  const std::string at_once = Decode(whole, stream);
  KeyDecoder split(kLinuxDescription);
  for (char byte : stream) split.Feed(std::string(1, byte));
  split.Wait(KeyDecoder::kKeyDelayMilliseconds);
  EXPECT_EQ(Take(split), at_once);
  EXPECT_EQ(at_once, "4800 002B - 0071 00E9 - 2D00 3B00");
}

// Where the description and the common forms give one sequence two
// meanings, the common form wins; between two of the description's keys,
// the first.
TEST(KeyDecoder, CommonFormsComeBeforeTheDescription) {
  KeyDecoder decoder({{"\x1B[A", Scan(0x3B)},
                      {"\x1B[9~", Scan(0x3C)},
                      {"\x1B[9~", Scan(0x3D)}});
  EXPECT_EQ(Decode(decoder, "\x1B[A"), "4800");
  EXPECT_EQ(Decode(decoder, "\x1B[9~"), "3C00");
}

}  // namespace
}  // namespace morvane::text
