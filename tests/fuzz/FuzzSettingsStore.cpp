// Feeds arbitrary bytes as the settings file to the program's load and save
// through the real store, on a file in a temporary folder. A file that
// loads gives values in range and is saved; the saved file loads the same
// values, saving it again changes nothing, and the byte-order mark and
// everything from the first section on survive. A file that does not load
// is left as it was.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "Error.h"
#include "FuzzCheck.h"
#include "app/LadybugCount.h"
#include "app/SaverSettings.h"
#include "settings/IniSettingsStore.h"

namespace {

using dotwander::IniSettingsStore;

// The settings dialog's controls as plain fields.
class Controls final : public dotwander::SettingsDialog {
 public:
  bool OnTopChecked() const override { return onTop; }
  void SetOnTopChecked(bool checked) override { onTop = checked; }
  bool StartupChecked() const override { return startup; }
  void SetStartupChecked(bool checked) override { startup = checked; }
  void SetStartupVisible(bool) override {}
  std::string LadybugCountText() const override { return ladybugs; }
  void SetLadybugCountText(const std::string& text) override { ladybugs = text; }
  void Beep() override {}
  void PlaceAt(dotwander::ScreenPoint) override {}
  void Show() override {}
  void Hide() override {}
  void FocusDialog() override {}

  bool operator==(const Controls& other) const {
    return onTop == other.onTop && startup == other.startup && ladybugs == other.ladybugs;
  }

  bool onTop = false;
  bool startup = false;
  std::string ladybugs;
};

const std::filesystem::path& SettingsFile() {
  // Never freed: the folder is removed at exit, after the statics are gone.
  static const std::filesystem::path* const file = [] {
    // tmpfs where there is one: every save is synced to its disk.
    std::string folder = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
    if (const char* tmp = std::getenv("TMPDIR"); tmp && *tmp) folder = tmp;
    folder += "/dotwander-fuzz-XXXXXX";
    FUZZ_CHECK(mkdtemp(folder.data()) != nullptr);
    return new std::filesystem::path(std::filesystem::path(folder) / "DotwanderSaver.conf");
  }();
  static const bool removedAtExit =
      std::atexit([] { std::filesystem::remove_all(SettingsFile().parent_path()); }) == 0;
  (void)removedAtExit;
  return *file;
}

std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return std::move(text).str();
}

void WriteFile(const std::filesystem::path& file, std::string_view text) {
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(text.data(), static_cast<std::streamsize>(text.size()));
}

// Loads the file into controls that start with the defaults, as the
// program does; nothing when the load fails.
std::optional<Controls> Load() {
  const auto store = IniSettingsStore::Open(SettingsFile());
  FUZZ_CHECK(store != nullptr);
  Controls controls;
  dotwander::ShowDefaultSettings(controls);
  try {
    dotwander::LoadSettings(*store, controls);
  } catch (const dotwander::SettingsError&) {
    return std::nullopt;
  }
  return controls;
}

void Save(const Controls& controls) {
  const auto store = IniSettingsStore::Open(SettingsFile());
  FUZZ_CHECK(store != nullptr);
  dotwander::SaveSettings(*store, controls);
}

// From the first line that starts a section to the end.
std::string_view Sections(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::size_t at = 0;
  while (at < text.size()) {
    const auto first = text.find_first_not_of(" \t\r", at);
    if (first != std::string_view::npos && text[first] == '[' &&
        text.substr(at, first - at).find('\n') == std::string_view::npos) {
      return text.substr(at);
    }
    const auto newline = text.find('\n', at);
    if (newline == std::string_view::npos) break;
    at = newline + 1;
  }
  return {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  WriteFile(SettingsFile(), input);
  const std::optional<Controls> loaded = Load();
  if (!loaded) {
    FUZZ_CHECK(ReadFile(SettingsFile()) == input);
    return 0;
  }
  const int ladybugs = dotwander::ReadLadybugCount(loaded->ladybugs);
  FUZZ_CHECK(ladybugs >= dotwander::kFewestLadybugs && ladybugs <= dotwander::kMostLadybugs);
  FUZZ_CHECK(loaded->ladybugs == std::to_string(ladybugs));

  Save(*loaded);
  const std::string saved = ReadFile(SettingsFile());
  FUZZ_CHECK(saved.starts_with("\xEF\xBB\xBF") == input.starts_with("\xEF\xBB\xBF"));
  FUZZ_CHECK(Sections(saved) == Sections(input));
  const std::optional<Controls> reloaded = Load();
  FUZZ_CHECK(reloaded == loaded);

  Save(*reloaded);
  FUZZ_CHECK(ReadFile(SettingsFile()) == saved);
  return 0;
}
