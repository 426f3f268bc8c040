/*
 * Builds the error box's text from its parts, writing the address without regard to locale and
 * padding it by hand.
 */
#include "app/ApplicationErrorText.h"

#include <cctype>
#include <charconv>

namespace dotwander {

std::string ApplicationErrorText(std::string_view className, std::string_view moduleFileName,
                                 std::uintptr_t moduleRelativeAddress, std::string_view message) {
  // Two hexadecimal digits for each byte hold the largest address, so the conversion cannot run
  // out of room.
  char digits[2 * sizeof(std::uintptr_t)];
  const auto end = std::to_chars(digits, digits + sizeof digits, moduleRelativeAddress, 16).ptr;
  std::string address(digits, end);
  for (char& digit : address) digit = static_cast<char>(std::toupper(digit));
  // 0x1A2B becomes 00001A2B; an address longer than eight digits is kept whole.
  if (address.size() < 8) address.insert(0, 8 - address.size(), '0');
  std::string text = "Exception ";
  text.append(className).append(" in module ").append(moduleFileName);
  text.append(" at ").append(address).append(".\r\n").append(message);
  if (!message.ends_with('.')) text += '.';
  return text + "\r\n";
}

}  // namespace dotwander
