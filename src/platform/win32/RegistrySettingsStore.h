// The settings in HKEY_CURRENT_USER\Software\DotwanderSaver, one key handle
// per load or save.
#pragma once

#include <windows.h>

#include <memory>

#include "platform.h"

namespace dotwander {

class RegistrySettingsStore final : public SettingsStore {
 public:
  // Opens the key with full access, creating it and any missing parent;
  // nothing when that fails.
  static std::unique_ptr<SettingsStore> Open();

  explicit RegistrySettingsStore(HKEY key) : key_(key) {}
  ~RegistrySettingsStore() override;
  RegistrySettingsStore(const RegistrySettingsStore&) = delete;
  RegistrySettingsStore& operator=(const RegistrySettingsStore&) = delete;

  ReadStatus ReadInteger(const std::string& name, std::int32_t& value) override;
  bool WriteInteger(const std::string& name, std::int32_t value) override;
  // The registry writes through itself; nothing is forced to disk.
  bool Commit() override { return true; }

 private:
  HKEY key_;
};

}  // namespace dotwander
