/*
 * Keeps the program's components in one list in creation order, and creates, adjusts and destroys
 * the ladybugs in it. A ladybug is listed before it is shown, and a failed show takes it out again
 * through Destroy, which closing and shutdown use too. Loops that destroy run from the back, so
 * the newest goes first and erasing does not disturb the entries still to be visited. A ladybug's
 * name is built from the prefix, the platform's millisecond count and a random number, and is
 * checked against the whole list. Message boxes go through the platform under the application's
 * title.
 */
#include "app/Application.h"

#include <algorithm>
#include <utility>

#include "Error.h"
#include "desktop/WalkingField.h"
#include "ladybug/Ladybug.h"

namespace dotwander {
namespace {

// The second part of a ladybug name is Random(kNameNumbers).
constexpr int kNameNumbers = 9999;

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

}  // namespace

std::string HandlerErrorText(std::string_view message) {
  std::string text(message);
  // The cast makes bytes from 0x80 up, as in UTF-8 text, sort after the full stop even where char
  // is signed. "Disk full" gains a stop, while "Stop!" does not, since "!" is 0x21 and "." is
  // 0x2E.
  if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
  return text;
}

Application::Application(Platform& platform, RandomSource& random)
    : platform_(platform), random_(random) {
  platform_.SetProgramTitle(title_);
}

// Emptying the list here fixes the order of destruction, and it happens while the members the
// components may use are still alive.
Application::~Application() { DestroyComponents(); }

void Application::AddComponent(std::string name, std::unique_ptr<Component> owned) {
  components_.push_back({std::move(name), std::move(owned), nullptr});
}

Ladybug& Application::CreateLadybug(const Monitor& startMonitor) {
  // The base is private, so the conversion to the host has to be made here, inside the class;
  // make_unique could not do it.
  auto owned = std::make_unique<Ladybug>(static_cast<LadybugHost&>(*this));
  Ladybug& ladybug = *owned;
  // Only the pointer moves into the list, so the reference taken above stays good.
  components_.push_back({ladybug.Name(), nullptr, std::move(owned)});
  try {
    ladybug.Show(startMonitor);
  } catch (...) {
    // Looked up by address instead of taken from the back, so the right entry goes even if the
    // list changed during Show. The reference is dead after this.
    Destroy(std::ranges::find(components_, &ladybug,
                              [](const Entry& entry) { return entry.ladybug.get(); }));
    throw;
  }
  return ladybug;
}

Ladybug& Application::CreateLadybug() {
  return CreateLadybug(PrimaryMonitor(platform_.DesktopMonitors()).value_or(Monitor{}));
}

bool Application::IsLadybug(const Entry& entry) {
  return entry.ladybug != nullptr && entry.name.starts_with(kLadybugNamePrefix);
}

void Application::CloseAllLadybugs() {
  // Backwards, newest first, as the windows are destroyed.
  for (std::size_t i = components_.size(); i-- > 0;) {
    // Erasing at i shifts only the entries after it, which have been visited already.
    if (IsLadybug(components_[i])) Destroy(components_.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

void Application::SetLadybugsOnTop(bool onTop) {
  for (std::size_t i = components_.size(); i-- > 0;) {
    if (IsLadybug(components_[i])) components_[i].ladybug->SetOnTop(onTop);
  }
}

void Application::KeepLadybugsOnDesktop() {
  const Monitors monitors = platform_.DesktopMonitors();
  for (Entry& entry : components_) {
    if (entry.ladybug) entry.ladybug->KeepOnDesktop(monitors);
  }
}

void Application::DestroyComponents() {
  while (!components_.empty()) Destroy(components_.end() - 1);
}

void Application::Destroy(std::vector<Entry>::iterator entry) {
  if (entry == components_.end()) return;
  // The component now lives in this local and dies when the function returns, after the erase
  // below.
  Entry doomed = std::move(*entry);
  components_.erase(entry);
}

void Application::ShowHandlerError(const std::exception& error) {
  platform_.ShowMessageBox(title_, HandlerErrorText(error.what()), MessageBoxKind::Error);
}

void Application::ShowPlainBox(const std::string& text) {
  platform_.ShowMessageBox(title_, text, MessageBoxKind::Plain);
}

std::vector<std::string> Application::ComponentNames() const {
  std::vector<std::string> names;
  for (const Entry& entry : components_) names.push_back(entry.name);
  return names;
}

std::vector<Ladybug*> Application::Ladybugs() const {
  std::vector<Ladybug*> ladybugs;
  for (const Entry& entry : components_) {
    if (IsLadybug(entry)) ladybugs.push_back(entry.ladybug.get());
  }
  return ladybugs;
}

bool Application::HasComponentNamed(std::string_view name) const {
  return std::ranges::any_of(
      components_, [&](const Entry& entry) { return SameIgnoringCase(entry.name, name); });
}

bool Application::AllLadybugNamesTaken(std::string_view stem) const {
  const auto takesOne = [&](const Entry& entry) {
    const std::string_view name = entry.name;
    // The name must be longer than the stem, so at least one character is left for the number.
    if (name.size() <= stem.size() || !SameIgnoringCase(name.substr(0, stem.size()), stem)) {
      return false;
    }
    const std::string_view number = name.substr(stem.size());
    // Only spellings that std::to_string produces count: "0" and "42" do, "042" does not. Four
    // digits at most also keep std::stoi within range.
    if (number.size() > 4 || (number.size() > 1 && number[0] == '0')) return false;
    if (!std::ranges::all_of(number, [](char c) { return c >= '0' && c <= '9'; })) return false;
    // The numbers run from 0 to 9998, so a name ending in 9999 uses up none of them.
    return std::stoi(std::string(number)) < kNameNumbers;
  };
  return std::ranges::count_if(components_, takesOne) >= kNameNumbers;
}

std::string Application::NewLadybugName() {
  const std::string stem =
      std::string(kLadybugNamePrefix) + std::to_string(platform_.MillisecondCount());
  // Two ladybugs made within one millisecond may draw the same number: draw
  // again. That ends as long as one number is free.
  if (AllLadybugNamesTaken(stem)) {
    throw ComponentError("A component named " + stem + std::to_string(kNameNumbers - 1) +
                         " already exists");
  }
  for (;;) {
    std::string name = stem + std::to_string(random_.Random(kNameNumbers));
    if (!HasComponentNamed(name)) return name;
  }
}

}  // namespace dotwander
