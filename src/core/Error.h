// Failures are exceptions: a handler that fails ends its work, and the
// shell shows the message (Program.cpp decides how and with which title).
#pragma once

#include <stdexcept>
#include <string>

namespace dotwander {

class Error : public std::runtime_error {
 public:
  // `className` is what the "Application Error" box names the failure by.
  Error(const char* className, const std::string& message)
      : std::runtime_error(message), className_(className), address_(__builtin_return_address(0)) {}
  const char* ClassName() const { return className_; }
  // Roughly where the failure was raised, for the "Application Error" box.
  const void* Address() const { return address_; }

 private:
  const char* className_;
  const void* address_;
};

// A PNG that cannot be found or decoded.
class PngError : public Error {
 public:
  explicit PngError(const std::string& message) : Error("EPNGError", message) {}
};

// A settings value that cannot be read or written.
class SettingsError : public Error {
 public:
  explicit SettingsError(const std::string& message) : Error("ERegistryException", message) {}
};

// A component (window) that cannot be created.
class ComponentError : public Error {
 public:
  explicit ComponentError(const std::string& message) : Error("EComponentError", message) {}
};

}  // namespace dotwander
