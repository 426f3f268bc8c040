// An in-memory settings store and a settings dialog made of plain fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform.h"

namespace dotwander::fake {

enum class StoredType { Integer, String };

struct StoredValue {
  std::string name;  // as first stored
  StoredType type = StoredType::Integer;
  std::int32_t integer = 0;
  std::size_t byteLength = 4;  // more than 4 makes an integer read too long
};

// The store's contents; they outlive every Open()...destruction pair.
struct FakeSettingsData {
  std::vector<StoredValue> values;
  bool openFails = false;
  bool writesFail = false;
  std::string failingWrite;  // the one value, by name in any case, whose writes fail
  bool commitFails = false;
  int opens = 0;
  int commits = 0;
  std::vector<std::string> readNames;   // in the order asked
  std::vector<std::string> writeNames;  // in the order written

  // Finds a value by name regardless of case.
  StoredValue* Find(const std::string& name);
  // Plants a value of any type or length, replacing one of the same name.
  void Plant(StoredValue value);
};

class FakeSettingsStore final : public SettingsStore {
 public:
  explicit FakeSettingsStore(FakeSettingsData& data) : data_(data) {}
  ReadStatus ReadInteger(const std::string& name, std::int32_t& value) override;
  bool WriteInteger(const std::string& name, std::int32_t value) override;
  bool Commit() override;

 private:
  FakeSettingsData& data_;
};

class FakeSettingsDialog final : public SettingsDialog {
 public:
  FakeSettingsDialog(SettingsDialogEvents& events, FakeSettingsDialog*& registration);
  ~FakeSettingsDialog() override;

  bool OnTopChecked() const override { return onTop; }
  void SetOnTopChecked(bool checked) override { onTop = checked; }
  bool StartupChecked() const override { return startup; }
  void SetStartupChecked(bool checked) override { startup = checked; }
  void SetStartupVisible(bool show) override { startupVisible = show; }
  std::string LadybugCountText() const override { return ladybugCountText; }
  void SetLadybugCountText(const std::string& text) override { ladybugCountText = text; }
  void Beep() override { ++beeps; }
  void PlaceAt(ScreenPoint topLeft) override { placedAt = topLeft; }
  // Calls Shown() like a real dialog does on each showing.
  void Show() override;
  void Hide() override { visible = false; }
  void FocusDialog() override { ++focusCount; }

  SettingsDialogEvents& events;
  // Neutral until the core puts its defaults in.
  bool onTop = false;
  bool startup = false;
  bool startupVisible = true;
  std::string ladybugCountText;
  std::optional<ScreenPoint> placedAt;
  int beeps = 0;
  bool visible = false;
  int shownCount = 0;
  int focusCount = 0;

 private:
  FakeSettingsDialog*& registration_;
};

}  // namespace dotwander::fake
