/*
 * Keeps the program's components in one ordered list that owns them, and creates and destroys
 * ladybugs through it. A ladybug's entry carries a non-owning pointer beside the owning one, and
 * the ladybug operations use that pointer to tell ladybugs from other components. Creation draws a
 * free name from the tick count and a random number, enters the ladybug in the list and then shows
 * it. Destruction takes the entry out before the object dies, so a component's destructor finds
 * itself already gone from the list.
 */
#include "Application.h"

#include <algorithm>
#include <utility>

#include "Error.h"
#include "TFlyForm.h"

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
  // Letters, digits and the bytes of multi-byte characters sort after the full stop and get one:
  // "Disk full" becomes "Disk full.", while "Failed!" stays as it is. The cast keeps bytes above
  // 127 from comparing as negative where char is signed.
  if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
  return text;
}

Application::Application(Platform& platform, RandomSource& random)
    : platform_(platform), random_(random) {
  platform_.SetApplicationTitle(title_);
}

Application::~Application() { DestroyComponents(); }

void Application::AddComponent(std::string name, std::unique_ptr<Component> owned) {
  components_.push_back({std::move(name), std::move(owned), nullptr});
}

TFlyForm& Application::CreateFly() {
  auto owned = std::make_unique<TFlyForm>(*this);
  TFlyForm& fly = *owned;
  // Listed before Show, so that code reached from Show already finds the ladybug. The reference
  // stays valid when the list moves its entries, because the object itself is on the heap.
  components_.push_back({fly.Name(), std::move(owned), &fly});
  try {
    fly.Show();
  } catch (...) {
    // A ladybug that could not be shown must not stay listed, or its name would remain taken.
    Remove(fly);
    throw;
  }
  return fly;
}

bool Application::IsFly(const Entry& entry) {
  return entry.fly != nullptr && entry.name.starts_with(kFlyNamePrefix);
}

void Application::CloseAllFlies() {
  // Backwards, newest first, as the windows are destroyed.
  for (std::size_t i = components_.size(); i-- > 0;) {
    if (!IsFly(components_[i])) continue;
    // Holds the ladybug until the end of this pass, so its destructor runs after the erase.
    std::unique_ptr<Component> doomed = std::move(components_[i].owned);
    components_.erase(components_.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

void Application::SetFliesOnTop(bool onTop) {
  for (std::size_t i = components_.size(); i-- > 0;) {
    if (IsFly(components_[i])) components_[i].fly->SetOnTop(onTop);
  }
}

void Application::DestroyComponents() {
  // The list is looked at afresh on each pass, and the component added first dies last.
  while (!components_.empty()) {
    std::unique_ptr<Component> doomed = std::move(components_.back().owned);
    components_.pop_back();
  }
}

void Application::Remove(const TFlyForm& fly) {
  auto found = std::ranges::find(components_, &fly, &Entry::fly);
  if (found == components_.end()) return;
  std::unique_ptr<Component> doomed = std::move(found->owned);
  components_.erase(found);
}

void Application::ShowHandlerError(const std::exception& error) {
  platform_.ShowMessageBox(title_, HandlerErrorText(error.what()), MessageBoxKind::Error);
}

std::vector<std::string> Application::ComponentNames() const {
  std::vector<std::string> names;
  for (const Entry& entry : components_) names.push_back(entry.name);
  return names;
}

std::vector<TFlyForm*> Application::Flies() const {
  std::vector<TFlyForm*> flies;
  for (const Entry& entry : components_) {
    if (IsFly(entry)) flies.push_back(entry.fly);
  }
  return flies;
}

bool Application::HasComponentNamed(std::string_view name) const {
  return std::ranges::any_of(
      components_, [&](const Entry& entry) { return SameIgnoringCase(entry.name, name); });
}

// Counts the names a draw could collide with: the stem followed by 0 to 9998. With the stem "A12",
// "A127" counts but "A1207" does not, since no draw writes a leading zero.
bool Application::AllFlyNamesTaken(std::string_view stem) const {
  const auto takesOne = [&](const Entry& entry) {
    const std::string_view name = entry.name;
    if (name.size() <= stem.size() || !SameIgnoringCase(name.substr(0, stem.size()), stem)) {
      return false;
    }
    const std::string_view number = name.substr(stem.size());
    // The limit of four digits also keeps std::stoi below within range.
    if (number.size() > 4 || (number.size() > 1 && number[0] == '0')) return false;
    if (!std::ranges::all_of(number, [](char c) { return c >= '0' && c <= '9'; })) return false;
    return std::stoi(std::string(number)) < kNameNumbers;
  };
  return std::ranges::count_if(components_, takesOne) >= kNameNumbers;
}

std::string Application::NewFlyName() {
  const std::string stem =
      std::string(kFlyNamePrefix) + std::to_string(platform_.TickCountMilliseconds());
  // Two ladybugs made within one millisecond may draw the same number: draw
  // again. That ends as long as one number is free.
  if (AllFlyNamesTaken(stem)) {
    throw ComponentError("A component named " + stem + std::to_string(kNameNumbers - 1) +
                         " already exists");
  }
  for (;;) {
    std::string name = stem + std::to_string(random_.Random(kNameNumbers));
    if (!HasComponentNamed(name)) return name;
  }
}

}  // namespace dotwander
