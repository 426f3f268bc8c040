// The settings store on Linux: the top-level keys of an INI file,
// $XDG_CONFIG_HOME/DotwanderSaver.conf (~/.config/DotwanderSaver.conf when
// that variable is unset or not an absolute path).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform.h"
#include "settings/IniDocument.h"

namespace dotwander {

std::filesystem::path DefaultSettingsFilePath();

// How a stored text reads as a 32-bit integer: a whole number with an
// optional sign and blanks around it. Numbers from 2^31 to 2^32 - 1 are
// unsigned 32-bit values and read as their two's-complement int32.
struct StoredInteger {
  SettingsStore::ReadStatus status;
  std::int32_t value = 0;
};
StoredInteger ParseStoredInteger(std::string_view text);

// Hears why the settings file could not be read or written: one line such
// as "cannot write /home/u/.config/DotwanderSaver.conf: No space left on
// device", without a line end. The message boxes name only the value.
using SettingsFailureReport = std::function<void(const std::string& line)>;

class IniSettingsStore final : public SettingsStore {
 public:
  // Creates the file's folder when it is missing and reads the file (an
  // absent file is an empty store). A symbolic link is followed to the file
  // it leads to, which is the one read and replaced. Nothing when the folder
  // cannot be made or the file cannot be read, that is when it is not a
  // regular file, is over 1 MiB or may not be read: saving over a file that
  // could not be read would lose what it holds.
  static std::unique_ptr<IniSettingsStore> Open(const std::filesystem::path& file,
                                                SettingsFailureReport report = {});

  ReadStatus ReadInteger(const std::string& name, std::int32_t& value) override;
  bool WriteInteger(const std::string& name, std::int32_t value) override;
  // Replaces the file atomically (FileReplacement.h), with the permission
  // bits it had. A file without any write permission is left as it is, for
  // every user, root included, as a registry key denied to us would be.
  bool Commit() override;

 private:
  IniSettingsStore(std::filesystem::path file, IniDocument document, SettingsFailureReport report);

  std::filesystem::path file_;  // where the links lead
  IniDocument document_;
  SettingsFailureReport report_;
};

}  // namespace dotwander
