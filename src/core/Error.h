// Failures are exceptions: a handler that fails ends its work, and the
// shell shows the message (Program.cpp decides how and with which title).
#pragma once

#include <stdexcept>
#include <string>

namespace dotwander {

// The kinds below are the only ones: the core names each failure, and a
// platform reports a failure by throwing the kind that fits it.
class Error : public std::runtime_error {
 public:
  const char* ClassName() const { return className_; }
  // Roughly where the failure was raised, for the "Application Error" box.
  const void* Address() const { return address_; }

 protected:
  // `className` is what the "Application Error" box names the failure by.
  Error(const char* className, const std::string& message)
      : std::runtime_error(message), className_(className), address_(__builtin_return_address(0)) {}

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

// The system cannot give what the program needs, such as a display to put
// a window on.
class SystemError : public Error {
 public:
  explicit SystemError(const std::string& message) : Error("EOSError", message) {}
};

}  // namespace dotwander
