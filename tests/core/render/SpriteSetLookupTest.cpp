// Finding a sprite of the set by its name, and the names that are refused.
#include <gtest/gtest.h>

#include <string>

#include "Error.h"
#include "render/SpriteSet.h"

namespace dotwander {
namespace {

// A stored PNG starts with its signature; that is enough to tell which
// entry a lookup found apart from "none".
bool LooksLikePng(std::span<const std::uint8_t> bytes) {
  return bytes.size() > 8 && bytes[0] == 0x89 && bytes[1] == 'P' && bytes[2] == 'N' &&
         bytes[3] == 'G';
}

TEST(FindSprite, FindsStoredNamesWhateverTheCaseOfLetters) {
  for (const char* name : {"1_1", "12_3sml", "12_3SML", "black1", "black2", "BLACK2", "15_10",
                           "15_10sml", "1_10", "10_1"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(LooksLikePng(FindSprite(name)));
  }
}

TEST(FindSprite, DistinguishesDirectionAndFrameNumber) {
  EXPECT_NE(FindSprite("1_10").data(), FindSprite("10_1").data());
  EXPECT_EQ(FindSprite("12_3sml").data(), FindSprite("12_3SML").data());
}

TEST(FindSprite, RefusesNamesOutsideTheSetWithTheLoaderText) {
  for (const char* name :
       {"01_1", "0_1", "16_1", "1_0", "1_11", "", "1_1 ", "1-1", "black3", "1_1smlx", "\xc3\xa9"}) {
    SCOPED_TRACE(name);
    try {
      FindSprite(name);
      ADD_FAILURE() << "found";
    } catch (const PngError& e) {
      EXPECT_STREQ(e.what(), "The png image could not be loaded from the resource ID.");
    }
  }
}

}  // namespace
}  // namespace dotwander
