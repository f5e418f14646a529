#include "picture/picture_formats.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "picture/picture_file.hpp"

namespace morvane::picture {
namespace {

std::vector<std::uint8_t> BytesOf(std::string_view text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

// What the program tells of its formats, made from the table.
TEST(PictureFormatsTest, TheNamesEndingsAndRefusalAreTheTables) {
  EXPECT_EQ(PictureFormatNames(), "BMP, PNG, GIF or JPEG");
  EXPECT_EQ(PictureEndingsMask(), "*.bmp;*.png;*.gif;*.jpg;*.jpeg");
  ASSERT_NE(PictureFormatNamed("BMP"), nullptr);
  EXPECT_EQ(EndingsMask(*PictureFormatNamed("BMP")), "*.bmp");
  EXPECT_EQ(EndingsMask(*PictureFormatNamed("JPEG")), "*.jpg;*.jpeg");
  EXPECT_EQ(PictureFormatNamed("TIFF"), nullptr);
  // Named in the order the signatures are tried, the longest first.
  EXPECT_EQ(ReadPictureFile(BytesOf("hello"), {}).reason,
            "not a PNG, GIF, JPEG or BMP picture");
}

// Each signature alone reaches its own reader, which finds the file
// truncated; a signature cut short is no format's.
TEST(PictureFormatsTest, EachSignatureAloneReachesItsOwnReader) {
  for (const PictureFormat& format : PictureFormats()) {
    for (const std::string_view signature : format.signatures) {
      if (signature.empty()) continue;
      SCOPED_TRACE(std::string(format.name));
      const std::vector<std::uint8_t> file = BytesOf(signature);
      EXPECT_EQ(PictureFormatOf(file), &format);
      EXPECT_EQ(ReadPictureFile(file, {}).reason,
                "truncated " + std::string(format.name));
      const std::vector<std::uint8_t> cut(file.begin(), file.end() - 1);
      EXPECT_EQ(PictureFormatOf(cut), nullptr);
    }
  }
}

// A new row must not make the table ambiguous: endings of one format each,
// lower case with their dot, and no signature that starts another's.
TEST(PictureFormatsTest, EndingsAndSignaturesBelongToOneFormatEach) {
  std::set<std::string_view> names;
  std::set<std::string_view> endings;
  std::vector<std::pair<std::string_view, std::string_view>> signatures;
  for (const PictureFormat& format : PictureFormats()) {
    EXPECT_TRUE(names.insert(format.name).second) << format.name;
    EXPECT_NE(format.read, nullptr) << format.name;
    EXPECT_FALSE(format.endings[0].empty()) << format.name;
    EXPECT_FALSE(format.signatures[0].empty()) << format.name;
    for (const std::string_view ending : format.endings) {
      if (ending.empty()) continue;
      EXPECT_TRUE(endings.insert(ending).second) << ending;
      EXPECT_EQ(ending[0], '.') << ending;
      for (const char c : ending) {
        EXPECT_EQ(c, std::tolower(static_cast<unsigned char>(c))) << ending;
      }
    }
    for (const std::string_view signature : format.signatures) {
      if (!signature.empty()) signatures.emplace_back(format.name, signature);
    }
  }
  for (const auto& [name, signature] : signatures) {
    for (const auto& [other_name, other] : signatures) {
      if (name == other_name) continue;
      EXPECT_FALSE(other.starts_with(signature))
          << name << "'s signature starts " << other_name << "'s";
    }
  }
}

struct FuzzTarget {
  std::string library;
  std::string seeds;
};

// fuzz/targets: NAME LIBRARY MAX_LEN SEEDS a line, # for comments.
std::map<std::string, FuzzTarget> FuzzTargets() {
  std::ifstream in(std::string(MORVANE_SOURCE_DIR) + "/fuzz/targets");
  EXPECT_TRUE(in) << "fuzz/targets";
  std::map<std::string, FuzzTarget> targets;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string name;
    std::string length;
    FuzzTarget target;
    fields >> name >> target.library >> length >> target.seeds;
    EXPECT_FALSE(target.seeds.empty()) << line;
    targets[name] = target;
  }
  return targets;
}

// Each format has its fuzz target, built against the picture library and
// seeded with pictures of one of its endings; every picture library target
// is a format's.
TEST(PictureFormatsTest, EveryFormatIsFuzzedAndEveryPictureFuzzerIsAFormats) {
  const std::map<std::string, FuzzTarget> targets = FuzzTargets();
  std::set<std::string> of_formats;
  for (const PictureFormat& format : PictureFormats()) {
    const std::string name(format.fuzz_target);
    SCOPED_TRACE(name);
    of_formats.insert(name);
    EXPECT_TRUE(std::filesystem::exists(std::string(MORVANE_SOURCE_DIR) +
                                        "/fuzz/" + name + "_fuzz.cpp"));
    const auto target = targets.find(name);
    ASSERT_NE(target, targets.end()) << "not in fuzz/targets";
    EXPECT_EQ(target->second.library, "morvane_picture");
    const std::string& seeds = target->second.seeds;
    ASSERT_TRUE(seeds.starts_with("pictures/*.")) << seeds;
    const std::string_view ending = std::string_view(seeds).substr(10);
    EXPECT_TRUE(ending == format.endings[0] || ending == format.endings[1])
        << seeds;
  }
  for (const auto& [name, target] : targets) {
    if (target.library == "morvane_picture") {
      EXPECT_TRUE(of_formats.contains(name)) << name << " is no format's";
    }
  }
}

}  // namespace
}  // namespace morvane::picture
