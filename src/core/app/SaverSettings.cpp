/*
 * Moves the three settings between the store and the dialog, and turns store failures into a
 * SettingsError that names the value. The overloads taking the platform open the store and pass it
 * to those that do the work. Loading changes only the controls whose values exist, so defaults
 * shown beforehand remain for the rest. Saving writes all three values and then commits, and the
 * first failure ends it.
 */
#include "app/SaverSettings.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Error.h"
#include "app/LadybugCount.h"

namespace dotwander {
namespace {

// The start-up flag is read as "StartUp" and written as "Startup"; the
// store compares names without regard to case, so both are one value, and
// one first created by the program is spelt "Startup".
constexpr const char* kOnTopName = "OnTop";
constexpr const char* kStartupReadName = "StartUp";
constexpr const char* kStartupWriteName = "Startup";
constexpr const char* kFliesName = "Flies";

constexpr std::string_view kInvalidDataType = "Invalid data type for '%s'";
constexpr std::string_view kFailedToGetData = "Failed to get data for '%s'";
constexpr std::string_view kFailedToSetData = "Failed to set data for '%s'";

SettingsError NamedError(std::string_view format, const std::string& name) {
  std::string message(format);
  // The format must contain "%s": without it, find returns npos and replace throws
  // std::out_of_range instead.
  message.replace(message.find("%s"), 2, name);
  return SettingsError(message);
}

// An absent value is no error and comes back empty; a value that exists but cannot be read as an
// integer throws.
std::optional<std::int32_t> ReadValue(SettingsStore& store, const std::string& name) {
  std::int32_t value = 0;
  switch (store.ReadInteger(name, value)) {
    case SettingsStore::ReadStatus::Ok:
      return value;
    case SettingsStore::ReadStatus::Absent:
      return std::nullopt;
    case SettingsStore::ReadStatus::WrongType:
      throw NamedError(kInvalidDataType, name);
    case SettingsStore::ReadStatus::TooLong:
      throw NamedError(kFailedToGetData, name);
  }
  // Reached only if the store returns a status outside the listed ones.
  throw NamedError(kFailedToGetData, name);
}

void WriteValue(SettingsStore& store, const std::string& name, std::int32_t value) {
  if (!store.WriteInteger(name, value)) {
    throw NamedError(kFailedToSetData, name);
  }
}

std::int32_t AsStored(bool flag) { return flag ? 1 : 0; }

}  // namespace

void ShowDefaultSettings(SettingsDialog& dialog) {
  dialog.SetOnTopChecked(kDefaultOnTop);
  dialog.SetStartupChecked(kDefaultStartup);
  dialog.SetLadybugCountText(std::to_string(kDefaultLadybugCount));
}

void LoadSettings(Platform& platform, SettingsDialog& dialog) {
  const std::unique_ptr<SettingsStore> store = platform.OpenSettingsStore();
  // Without a store the dialog keeps what it shows, whereas saving without one is an error.
  if (store) LoadSettings(*store, dialog);
}

void SaveSettings(Platform& platform, const SettingsDialog& dialog) {
  const std::unique_ptr<SettingsStore> store = platform.OpenSettingsStore();
  if (!store) throw NamedError(kFailedToSetData, kOnTopName);
  SaveSettings(*store, dialog);
}

void LoadSettings(SettingsStore& store, SettingsDialog& dialog) {
  // Each value reaches the dialog as soon as it is read, so if a later one throws, the earlier
  // ones have already been applied.
  if (const auto startup = ReadValue(store, kStartupReadName)) {
    dialog.SetStartupChecked(*startup != 0);
  }
  if (const auto onTop = ReadValue(store, kOnTopName)) dialog.SetOnTopChecked(*onTop != 0);
  // The stored number may lie outside the box's limits: 500 is shown as 99, and 0 as 1.
  if (const auto ladybugs = ReadValue(store, kFliesName))
    dialog.SetLadybugCountText(std::to_string(ClampLadybugCount(*ladybugs)));
}

void SaveSettings(SettingsStore& store, const SettingsDialog& dialog) {
  WriteValue(store, kOnTopName, AsStored(dialog.OnTopChecked()));
  WriteValue(store, kStartupWriteName, AsStored(dialog.StartupChecked()));
  // Saved as typed, not clamped: a 500 still in the box is stored as 500 and becomes 99 when
  // loaded.
  WriteValue(store, kFliesName, ReadLadybugCount(dialog.LadybugCountText()));
  // A failed commit concerns no single value, so it is reported under the name of the first one
  // written.
  if (!store.Commit()) throw NamedError(kFailedToSetData, kOnTopName);
}

}  // namespace dotwander
