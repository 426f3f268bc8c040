/*
 * Builds the error box's text from an exception's class, module, address and message.
 */
#include "ApplicationErrorText.h"

#include <cinttypes>
#include <cstdio>

namespace dotwander {

std::string ApplicationErrorText(std::string_view className, std::string_view moduleFileName,
                                 std::uintptr_t moduleRelativeAddress, std::string_view message) {
  // Two hex digits per byte plus the terminating null.
  char address[2 * sizeof(std::uintptr_t) + 1];
  // Pads to at least eight digits: 0x1A2B gives 00001A2B.
  std::snprintf(address, sizeof address, "%08" PRIXPTR, moduleRelativeAddress);
  std::string text = "Exception ";
  text.append(className).append(" in module ").append(moduleFileName);
  text.append(" at ").append(address).append(".\r\n").append(message);
  if (!message.ends_with('.')) text += '.';
  return text + "\r\n";
}

}  // namespace dotwander
