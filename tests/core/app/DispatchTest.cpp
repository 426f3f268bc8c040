// The mode each first argument chooses, how that argument is normalised, and
// the version and usage texts.
#include <gtest/gtest.h>

#include <string>

#include "app/Dispatch.h"

namespace dotwander {
namespace {

struct DispatchCase {
  const char* argument;
  StartMode mode;
};

TEST(Dispatch, ChoosesTheModeFromTheFirstArgument) {
  const DispatchCase cases[] = {
      {"/s", StartMode::Run},          {"/S", StartMode::Run},
      {"-s", StartMode::Run},          {"S", StartMode::Run},  // one character: used as it is
      {"s", StartMode::Unknown},       {"/sx", StartMode::Unknown},
      {"xs", StartMode::Run},  // whatever the first character is, it goes
      {"/p", StartMode::Close},        {"P", StartMode::Close},
      {"/p:1234", StartMode::Unknown}, {"/c", StartMode::Configure},
      {"/C", StartMode::Configure},    {"/c:4711", StartMode::Configure},
      {"C", StartMode::Configure},     {"c", StartMode::Unknown},
      {"", StartMode::Close},          {"/", StartMode::Unknown},  // one character: nothing removed
      {"/x", StartMode::Unknown},      {"/a", StartMode::Unknown},
      {"/\xe9s", StartMode::Unknown},  // only a to z are upper-cased
      {"--help", StartMode::Help},     {"--version", StartMode::Version},
      {"-help", StartMode::Unknown},   {"--HELP", StartMode::Unknown},
  };
  for (const auto& [argument, mode] : cases) {
    SCOPED_TRACE(argument);
    EXPECT_EQ(ChooseStartMode(argument), mode);
  }
}

TEST(Dispatch, NormalisesOnlyTheNewFirstCharacter) {
  EXPECT_EQ(NormaliseArgument("/cab"), "Cab");
  EXPECT_EQ(NormaliseArgument("/Sx"), "Sx");
  EXPECT_EQ(NormaliseArgument("/1s"), "1s");
  EXPECT_EQ(NormaliseArgument("s"), "s");
}

TEST(Dispatch, PrintedTexts) {
  EXPECT_EQ(VersionText(), "Dotwander 1.0.0\n");
  const std::string usage = UsageText();
  EXPECT_NE(usage.find("/s"), std::string::npos);
  EXPECT_NE(usage.find("/c"), std::string::npos);
  EXPECT_NE(usage.find("--platform=x11|wayland"), std::string::npos);
  EXPECT_EQ(usage.back(), '\n');
}

}  // namespace
}  // namespace dotwander
