// The first argument taken from the command line the system hands over,
// which the screen-saver machinery builds, not a shell.
#include <gtest/gtest.h>

#include <string>

#include "CommandLine.h"

namespace dotwander {
namespace {

struct Case {
  const char* commandLine;
  const char* firstArgument;
};

class FirstArgumentTest : public testing::TestWithParam<Case> {};

TEST_P(FirstArgumentTest, TakesTheTokenAfterTheProgramName) {
  EXPECT_EQ(FirstCommandLineArgument(GetParam().commandLine), GetParam().firstArgument);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, FirstArgumentTest,
    testing::Values(Case{"Dotwander.scr /s", "/s"}, Case{"Dotwander.scr", ""}, Case{"", ""},
                    Case{"Dotwander.scr   ", ""},
                    // The program's name may be quoted and hold blanks.
                    Case{"\"C:\\Program Files\\Dot wander.scr\" /c:4711", "/c:4711"},
                    // Tabs and other control characters separate like blanks.
                    Case{"Dotwander.scr\t/p\t1234", "/p"}, Case{"Dotwander.scr\x01/S", "/S"},
                    // Quotes group blanks into one token and are removed.
                    Case{"Dotwander.scr \"/c 12\" x", "/c 12"}, Case{"Dotwander.scr /\"s\"", "/s"},
                    Case{"Dotwander.scr \"/s", "/s"},
                    // An empty pair of quotes on its own is no argument.
                    Case{"Dotwander.scr \"\" /s", "/s"},
                    // Bytes above 127 belong to tokens.
                    Case{"Dotwander.scr \xe9t\xe9", "\xe9t\xe9"}));

}  // namespace
}  // namespace dotwander
