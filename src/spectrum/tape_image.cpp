/*
 * Builds a tape in memory as four blocks: a program header, a one-line BASIC loader, a bytes
 * header and the screen. Header lays out the 17 bytes describing a block, AppendBlock wraps a
 * payload in its length, flag and checksum, and BuildTapeImage sets the order. That order matters,
 * because a tape is read forwards and the loader must be running before the screen's header comes
 * by.
 */
#include "spectrum/tape_image.hpp"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "text/utf8.hpp"

namespace morvane::spectrum {
namespace {

constexpr std::uint8_t kHeaderFlag = 0x00;
constexpr std::uint8_t kDataFlag = 0xFF;
constexpr std::uint8_t kProgramType = 0;
constexpr std::uint8_t kBytesType = 3;
// Used both as the program's line number and as the start line in its header, so the two stay the
// same.
constexpr std::uint16_t kAutostartLine = 10;
constexpr std::uint16_t kScreenStart = 16384;
// What the ROM's SAVE ... SCREEN$ puts in a bytes header's second parameter.
constexpr std::uint16_t kBytesParameter2 = 32768;

// 10 LOAD ""SCREEN$: PAUSE 0 in tokens: LOAD, two quotes, SCREEN$, colon,
// PAUSE, the digit 0 followed by its hidden five-byte number form, ENTER.
constexpr std::array<std::uint8_t, 14> kLineBody = {
    0xEF, 0x22, 0x22, 0xAA, 0x3A, 0xF2, 0x30,
    0x0E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0D};

// Low byte first, as the Z80 keeps words: 6912 (0x1B00) becomes 00 1B.
void AppendWord(std::vector<std::uint8_t>& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void AppendBlock(std::vector<std::uint8_t>& tape, std::uint8_t flag,
                 std::span<const std::uint8_t> data) {
  // The two extra bytes are the flag and the checksum; the length word does not count itself. A
  // header gives 19 and the screen 6914. More than 65533 bytes of data would wrap in the cast.
  AppendWord(tape, static_cast<std::uint16_t>(data.size() + 2));
  tape.push_back(flag);
  // Starting from the flag makes the XOR of flag, data and checksum come to zero.
  std::uint8_t checksum = flag;
  for (const std::uint8_t byte : data) checksum ^= byte;
  tape.insert(tape.end(), data.begin(), data.end());
  tape.push_back(checksum);
}

std::vector<std::uint8_t> Header(std::uint8_t type, std::string_view name,
                                 std::uint16_t length, std::uint16_t param1,
                                 std::uint16_t param2) {
  std::vector<std::uint8_t> header;
  header.reserve(17);
  header.push_back(type);
  // The name fills exactly 10 bytes, so the length that follows is at byte 11 of the header
  // whatever the name.
  for (std::size_t i = 0; i < kTapeNameLength; ++i) {
    header.push_back(
        static_cast<std::uint8_t>(i < name.size() ? name[i] : ' '));
  }
  AppendWord(header, length);
  AppendWord(header, param1);
  AppendWord(header, param2);
  return header;
}

}  // namespace

std::string TapeNameFor(std::string_view source_base_name) {
  std::string name;
  std::size_t position = 0;
  while (position < source_base_name.size() && name.size() < kTapeNameLength) {
    const text::DecodedChar decoded =
        text::DecodeUtf8(source_base_name, position);
    const char byte = source_base_name[position];
    // A length of 1 is not enough, since control characters and stray bytes have it too. "café" in
    // UTF-8 gives "caf_", its last two bytes making one underscore.
    name.push_back(decoded.length == 1 && text::IsPrintableAscii(byte) ? byte
                                                                       : '_');
    position += decoded.length;
  }
  if (name.empty()) name.push_back('_');
  return name;
}

bool IsValidTapeName(std::string_view name) {
  // The test for an empty name is needed because all_of is true of an empty range.
  return !name.empty() && name.size() <= kTapeNameLength &&
         std::all_of(name.begin(), name.end(), text::IsPrintableAscii);
}

std::vector<std::uint8_t> BuildTapeImage(
    std::string_view tape_name, std::span<const std::uint8_t> full_screen) {
  if (!IsValidTapeName(tape_name)) {
    throw std::invalid_argument("tape name is not 1 to 10 printable ASCII");
  }
  if (full_screen.size() != kFullScreenSize) {
    throw std::invalid_argument("a tape's screen is 6912 bytes");
  }

  std::vector<std::uint8_t> program;
  program.push_back(static_cast<std::uint8_t>(kAutostartLine >> 8));
  program.push_back(static_cast<std::uint8_t>(kAutostartLine & 0xFF));
  AppendWord(program, static_cast<std::uint16_t>(kLineBody.size()));
  program.insert(program.end(), kLineBody.begin(), kLineBody.end());
  // Line number, line length and body: 2 + 2 + 14 = 18 bytes.
  const auto program_length = static_cast<std::uint16_t>(program.size());

  std::vector<std::uint8_t> tape;
  // Each of the four blocks adds 4 bytes of framing, so the whole tape is 16 + 34 + 18 + 6912 =
  // 6980 bytes and the vector grows no further.
  tape.reserve(4 * 4 + 2 * 17 + program.size() + full_screen.size());
  // The second parameter of a program header is where its variables would
  // start: there are none, so it is the program's length.
  AppendBlock(tape, kHeaderFlag,
              Header(kProgramType, tape_name, program_length, kAutostartLine,
                     program_length));
  AppendBlock(tape, kDataFlag, program);
  AppendBlock(
      tape, kHeaderFlag,
      Header(kBytesType, tape_name, static_cast<std::uint16_t>(kFullScreenSize),
             kScreenStart, kBytesParameter2));
  AppendBlock(tape, kDataFlag, full_screen);
  return tape;
}

}  // namespace morvane::spectrum
