#include "RegistrySettingsStore.h"

#include <cstring>

namespace dotwander {
namespace {

constexpr const char* kSettingsKey = "Software\\DotwanderSaver";

}  // namespace

std::unique_ptr<SettingsStore> RegistrySettingsStore::Open() {
  HKEY key = nullptr;
  const LONG result =
      RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_ALL_ACCESS, nullptr, &key, nullptr);
  if (result != ERROR_SUCCESS) return nullptr;
  return std::make_unique<RegistrySettingsStore>(key);
}

RegistrySettingsStore::~RegistrySettingsStore() { RegCloseKey(key_); }

SettingsStore::ReadStatus RegistrySettingsStore::ReadInteger(const std::string& name,
                                                             std::int32_t& value) {
  DWORD type = REG_NONE;
  BYTE data[sizeof(std::int32_t)] = {};
  DWORD size = sizeof data;
  const LONG result = RegQueryValueExA(key_, name.c_str(), nullptr, &type, data, &size);
  if (result == ERROR_FILE_NOT_FOUND) return ReadStatus::Absent;
  if (result != ERROR_SUCCESS && result != ERROR_MORE_DATA) return ReadStatus::TooLong;
  // A value of another type may come back as success or as "more data"
  // with its own type: the type decides before the length does.
  if (type != REG_DWORD) return ReadStatus::WrongType;
  if (result == ERROR_MORE_DATA) return ReadStatus::TooLong;
  std::memcpy(&value, data, sizeof value);
  return ReadStatus::Ok;
}

bool RegistrySettingsStore::WriteInteger(const std::string& name, std::int32_t value) {
  DWORD data = static_cast<DWORD>(value);
  return RegSetValueExA(key_, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data),
                        sizeof data) == ERROR_SUCCESS;
}

}  // namespace dotwander
