/*
 * Checks which sizes a picture may have, and that its pixels lie row by row in one block.
 */
#include "picture/image.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace morvane::picture {
namespace {

TEST(PictureTest, SizesAtAndPastTheLimitsOfAReader) {
  struct Case {
    std::int64_t width, height;
    bool allowed;
  };
  // 10,000 x 10,000, or 100,000,000 pixels, passes and one more row fails; 50,000 x 1 fails on its
  // side alone.
  for (const Case& c :
       {Case{1, 1, true}, Case{10'000, 1, true}, Case{49'999, 2'000, true},
        Case{50'000, 1, false}, Case{10'000, 10'001, false},
        Case{10'000, 10'000, true}, Case{0, 5, false}, Case{5, -1, false}}) {
    EXPECT_EQ(PictureSizeAllowed(c.width, c.height), c.allowed)
        << c.width << " x " << c.height;
  }
  EXPECT_THROW(Picture(50'000, 1), std::length_error);
}

TEST(PictureTest, StartsBlackAndAddressesRowsTopDown) {
  Picture picture(3, 2);
  EXPECT_EQ(picture.pixels().size(), 6u);
  picture.at(2, 1) = Rgb{1, 2, 3};
  // Row 1 of width 3, column 2: 1 * 3 + 2 = 5.
  EXPECT_EQ(picture.pixels()[5], (Rgb{1, 2, 3}));
  EXPECT_EQ(picture.at(0, 0), Rgb{});
}

}  // namespace
}  // namespace morvane::picture
