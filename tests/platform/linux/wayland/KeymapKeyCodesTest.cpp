// A compositor's keymap turned into the core's key codes, with a second
// layout behind the first.
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "wayland/KeymapKeyCodes.h"

namespace dotwander {
namespace {

// A keymap's text as a compositor sends it, from the system's XKB data.
std::string KeymapText(const char* layout) {
  std::unique_ptr<xkb_context, decltype(&xkb_context_unref)> context(
      xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES), &xkb_context_unref);
  const xkb_rule_names names{"evdev", "pc105", layout, "", ""};
  std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)> keymap(
      xkb_keymap_new_from_names(context.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS),
      &xkb_keymap_unref);
  if (!keymap) return {};
  std::unique_ptr<char, decltype(&std::free)> text(
      xkb_keymap_get_as_string(keymap.get(), XKB_KEYMAP_FORMAT_TEXT_V1), &std::free);
  // Sent with its terminating zero.
  return std::string(text.get(), std::strlen(text.get()) + 1);
}

KeyCode At(const KeycodeTable& table, int evdevKey) { return table[evdevKey + 8]; }

TEST(KeymapKeyCodes, KernelKeysAsKeyCodes) {
  const std::string us = KeymapText("us");
  if (us.empty()) GTEST_SKIP() << "no XKB data (xkb-data) on this system";
  const KeycodeTable table = KeycodeTableOfKeymap(us);
  // The keypad counts by its first level, as on X11: 3 is Page Down.
  const struct {
    int evdevKey;
    int code;
  } cases[] = {
      {KEY_A, 'A'},          {KEY_1, '1'},          {KEY_F5, 0x74},
      {KEY_LEFTSHIFT, 0xA0}, {KEY_RIGHTCTRL, 0xA3}, {KEY_RIGHT, 0x27},
      {KEY_KP3, 0x22},       {KEY_ESC, 0x1B},       {KEY_SPACE, 0x20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.evdevKey);
    EXPECT_EQ(static_cast<int>(At(table, c.evdevKey)), c.code);
  }
}

TEST(KeymapKeyCodes, SecondLayoutServesWhereTheFirstHasNoCode) {
  // Russian letters have no key code; the US layout behind them does.
  const std::string ruUs = KeymapText("ru,us");
  if (ruUs.empty()) GTEST_SKIP() << "no XKB data (xkb-data) on this system";
  const KeycodeTable table = KeycodeTableOfKeymap(ruUs);
  EXPECT_EQ(static_cast<int>(At(table, KEY_A)), 'A');
  EXPECT_EQ(static_cast<int>(At(table, KEY_1)), '1');
}

TEST(KeymapKeyCodes, TextThatDoesNotCompileGivesNoKeys) {
  const KeycodeTable table = KeycodeTableOfKeymap("xkb_keymap { nonsense");
  for (const KeyCode key : table) EXPECT_EQ(key, KeyCode::None);
}

}  // namespace
}  // namespace dotwander
