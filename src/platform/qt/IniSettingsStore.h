// The settings store on Linux: the top-level keys of an INI file,
// $XDG_CONFIG_HOME/DotwanderSaver.conf (~/.config/DotwanderSaver.conf when
// that variable is unset or not an absolute path).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

#include "IniDocument.h"
#include "platform.h"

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

class IniSettingsStore final : public SettingsStore {
 public:
  // Creates the file's folder when it is missing and reads the file (an
  // absent file is an empty store). Nothing when the folder cannot be made
  // or the file cannot be read: saving over a file that could not be read
  // would lose what it holds.
  static std::unique_ptr<IniSettingsStore> Open(const std::filesystem::path& file);

  ReadStatus ReadInteger(const std::string& name, std::int32_t& value) override;
  bool WriteInteger(const std::string& name, std::int32_t value) override;
  // Replaces the file atomically: a temporary file in the same folder,
  // flushed to disk, then renamed over it. On failure the old file stays.
  bool Commit() override;

 private:
  IniSettingsStore(std::filesystem::path file, IniDocument document);

  std::filesystem::path file_;
  IniDocument document_;
};

}  // namespace dotwander
