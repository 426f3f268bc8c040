/*
 * Keeps stored values in a plain list that a test can fill, read and make fail. Each opened store
 * is a thin view of that shared list, so a write is visible to later stores at once, with or
 * without a commit. The dialog registers itself in a pointer owned by its creator, which must
 * outlive it.
 */
#include "FakeSettings.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace dotwander::fake {
namespace {

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  return std::ranges::equal(
      a, b, [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

}  // namespace

// The pointer leads into the vector, so adding a value may invalidate it.
StoredValue* FakeSettingsData::Find(const std::string& name) {
  for (StoredValue& value : values) {
    if (SameIgnoringCase(value.name, name)) return &value;
  }
  return nullptr;
}

void FakeSettingsData::Plant(StoredValue value) {
  if (StoredValue* existing = Find(value.name)) {
    *existing = std::move(value);
  } else {
    values.push_back(std::move(value));
  }
}

SettingsStore::ReadStatus FakeSettingsStore::ReadInteger(const std::string& name,
                                                         std::int32_t& value) {
  data_.readNames.push_back(name);
  const StoredValue* stored = data_.Find(name);
  if (stored == nullptr) return ReadStatus::Absent;
  // The type is tested before the length, so a long string reports WrongType. The caller's value
  // changes only on Ok.
  if (stored->type != StoredType::Integer) return ReadStatus::WrongType;
  if (stored->byteLength > 4) return ReadStatus::TooLong;
  value = stored->integer;
  return ReadStatus::Ok;
}

bool FakeSettingsStore::WriteInteger(const std::string& name, std::int32_t value) {
  if (data_.writesFail || SameIgnoringCase(name, data_.failingWrite)) return false;
  data_.writeNames.push_back(name);
  if (StoredValue* existing = data_.Find(name)) {
    // Turns a planted value of another type or length into a readable integer, keeping the name's
    // first spelling.
    existing->type = StoredType::Integer;
    existing->integer = value;
    existing->byteLength = 4;
  } else {
    data_.values.push_back({name, StoredType::Integer, value, 4});
  }
  return true;
}

bool FakeSettingsStore::Commit() {
  if (data_.commitFails) return false;
  ++data_.commits;
  return true;
}

FakeSettingsDialog::FakeSettingsDialog(SettingsDialogEvents& dialogEvents,
                                       FakeSettingsDialog*& registration)
    : events(dialogEvents), registration_(registration) {
  registration_ = this;
}

FakeSettingsDialog::~FakeSettingsDialog() {
  // A newer dialog may have registered meanwhile, and its entry must stay.
  if (registration_ == this) registration_ = nullptr;
}

void FakeSettingsDialog::Show() {
  visible = true;
  ++shownCount;
  // Called last, so the receiver already finds the dialog visible and counted.
  events.Shown();
}

}  // namespace dotwander::fake
