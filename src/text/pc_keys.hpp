#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "text/key_source.hpp"

// The PC keys Morvane knows, each key's scan code written here alone, and
// the bytes terminals send for them: the common forms the key decoder
// knows whatever the terminal's description says, and the description's
// key capabilities that have a PC code. A new key is its scan code and its
// rows here, its KeyCode (ui/key_codes.hpp), and what it does where the
// keys are read.
namespace morvane::text {

constexpr PcKey ExtendedKey(std::uint8_t scan) { return {0, scan}; }
constexpr PcKey CharacterKey(char character) {
  return {static_cast<std::uint8_t>(character), 0};
}

inline constexpr PcKey kUpKey = ExtendedKey(0x48);
inline constexpr PcKey kDownKey = ExtendedKey(0x50);
inline constexpr PcKey kLeftKey = ExtendedKey(0x4B);
inline constexpr PcKey kRightKey = ExtendedKey(0x4D);
inline constexpr PcKey kHomeKey = ExtendedKey(0x47);
inline constexpr PcKey kEndKey = ExtendedKey(0x4F);
inline constexpr PcKey kPgUpKey = ExtendedKey(0x49);
inline constexpr PcKey kPgDnKey = ExtendedKey(0x51);
// The keypad's 5 without Num Lock.
inline constexpr PcKey kCentreKey = ExtendedKey(0x4C);
inline constexpr PcKey kInsertKey = ExtendedKey(0x52);
inline constexpr PcKey kDeleteKey = ExtendedKey(0x53);
inline constexpr PcKey kShiftTabKey = ExtendedKey(0x0F);
inline constexpr PcKey kF1Key = ExtendedKey(0x3B);
inline constexpr PcKey kF2Key = ExtendedKey(0x3C);
inline constexpr PcKey kF3Key = ExtendedKey(0x3D);
inline constexpr PcKey kF4Key = ExtendedKey(0x3E);
inline constexpr PcKey kF5Key = ExtendedKey(0x3F);
inline constexpr PcKey kF6Key = ExtendedKey(0x40);
inline constexpr PcKey kF7Key = ExtendedKey(0x41);
inline constexpr PcKey kF8Key = ExtendedKey(0x42);
inline constexpr PcKey kF9Key = ExtendedKey(0x43);
inline constexpr PcKey kF10Key = ExtendedKey(0x44);
inline constexpr PcKey kF11Key = ExtendedKey(0x85);
inline constexpr PcKey kF12Key = ExtendedKey(0x86);

inline constexpr PcKey kEnterKey = CharacterKey('\r');
inline constexpr PcKey kBackspaceKey = CharacterKey('\b');
inline constexpr PcKey kEscKey = CharacterKey('\x1B');

// The scan codes of the letter keys a to z: Alt with a letter gives 0 and
// its letter key's scan code.
inline constexpr std::uint8_t kLetterScanCodes[26] = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,  // a-i
    0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,  // j-r
    0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,        // s-z
};

// The scan code of a letter's key, of either case; none for another
// character.
constexpr std::optional<std::uint8_t> LetterScanCode(char character) {
  if (character >= 'a' && character <= 'z') {
    return kLetterScanCodes[character - 'a'];
  }
  if (character >= 'A' && character <= 'Z') {
    return kLetterScanCodes[character - 'A'];
  }
  return std::nullopt;
}

struct CommonForm {
  std::string_view sequence;
  PcKey key;
};

// Sequences a terminal may send whatever its description says: terminals
// differ in whether they honour the keypad mode asked for, so both forms of
// each key are known.
inline constexpr CommonForm kCommonForms[] = {
    // Cursor keys, normal and application mode.
    {"\x1B[A", kUpKey},
    {"\x1BOA", kUpKey},
    {"\x1B[B", kDownKey},
    {"\x1BOB", kDownKey},
    {"\x1B[C", kRightKey},
    {"\x1BOC", kRightKey},
    {"\x1B[D", kLeftKey},
    {"\x1BOD", kLeftKey},
    // Home and End: xterm's two modes, the VT220 forms (tmux, screen, the
    // Linux console) and rxvt's.
    {"\x1B[H", kHomeKey},
    {"\x1BOH", kHomeKey},
    {"\x1B[1~", kHomeKey},
    {"\x1B[7~", kHomeKey},
    {"\x1B[F", kEndKey},
    {"\x1BOF", kEndKey},
    {"\x1B[4~", kEndKey},
    {"\x1B[8~", kEndKey},
    // The editing block.
    {"\x1B[2~", kInsertKey},
    {"\x1B[3~", kDeleteKey},
    {"\x1B[5~", kPgUpKey},
    {"\x1B[6~", kPgDnKey},
    // The keypad's centre key.
    {"\x1B[E", kCentreKey},
    {"\x1BOE", kCentreKey},
    // The numeric keypad in application mode.
    {"\x1BOM", kEnterKey},
    {"\x1BOk", CharacterKey('+')},
    {"\x1BOm", CharacterKey('-')},
    {"\x1BOj", CharacterKey('*')},
    {"\x1BOo", CharacterKey('/')},
    // Its digit keys in application mode, as the cursor keys printed on them
    // (the PC keypad without Num Lock); tmux's description has none of them.
    {"\x1BOp", kInsertKey},
    {"\x1BOn", kDeleteKey},
    {"\x1BOq", kEndKey},
    {"\x1BOr", kDownKey},
    {"\x1BOs", kPgDnKey},
    {"\x1BOt", kLeftKey},
    {"\x1BOu", kCentreKey},
    {"\x1BOv", kRightKey},
    {"\x1BOw", kHomeKey},
    {"\x1BOx", kUpKey},
    {"\x1BOy", kPgUpKey},
    // F1-F4 in the VT100 and the VT220 forms.
    {"\x1BOP", kF1Key},
    {"\x1BOQ", kF2Key},
    {"\x1BOR", kF3Key},
    {"\x1BOS", kF4Key},
    {"\x1B[11~", kF1Key},
    {"\x1B[12~", kF2Key},
    {"\x1B[13~", kF3Key},
    {"\x1B[14~", kF4Key},
    // F5-F12 in the VT220 form, and the Linux console's F1-F5.
    {"\x1B[15~", kF5Key},
    {"\x1B[17~", kF6Key},
    {"\x1B[18~", kF7Key},
    {"\x1B[19~", kF8Key},
    {"\x1B[20~", kF9Key},
    {"\x1B[21~", kF10Key},
    {"\x1B[23~", kF11Key},
    {"\x1B[24~", kF12Key},
    {"\x1B[[A", kF1Key},
    {"\x1B[[B", kF2Key},
    {"\x1B[[C", kF3Key},
    {"\x1B[[D", kF4Key},
    {"\x1B[[E", kF5Key},
};

struct DescriptionKey {
  std::string_view capability;  // its terminfo name
  PcKey key;
};

// The terminal description's keys that have a PC code. The keypad's corner
// keys and the Find and Select keys of the VT220's editing block stand
// where the PC keypad has Home, PgUp, End and PgDn.
inline constexpr DescriptionKey kDescriptionKeys[] = {
    {"kcuu1", kUpKey},     {"kcud1", kDownKey},    {"kcub1", kLeftKey},
    {"kcuf1", kRightKey},  {"khome", kHomeKey},    {"ka1", kHomeKey},
    {"kfnd", kHomeKey},    {"kend", kEndKey},      {"kc1", kEndKey},
    {"kslt", kEndKey},     {"kpp", kPgUpKey},      {"ka3", kPgUpKey},
    {"knp", kPgDnKey},     {"kc3", kPgDnKey},      {"kb2", kCentreKey},
    {"kich1", kInsertKey}, {"kdch1", kDeleteKey},  {"kf1", kF1Key},
    {"kf2", kF2Key},       {"kf3", kF3Key},        {"kf4", kF4Key},
    {"kf5", kF5Key},       {"kf6", kF6Key},        {"kf7", kF7Key},
    {"kf8", kF8Key},       {"kf9", kF9Key},        {"kf10", kF10Key},
    {"kf11", kF11Key},     {"kf12", kF12Key},      {"kcbt", kShiftTabKey},
    {"kent", kEnterKey},   {"kbs", kBackspaceKey},
};

}  // namespace morvane::text
