// The application object of the core: the title, the components in the
// order of their creation, the ladybugs among them with the frame
// compositor they share, and the error box for failures inside event
// handlers.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ladybug/LadybugHost.h"
#include "ladybug/RandomSource.h"
#include "platform.h"
#include "render/FrameCompositor.h"

namespace dotwander {

class Ladybug;

inline constexpr const char* kApplicationTitle = "Skimbrel";
// How ladybug windows are told apart from the other components.
inline constexpr std::string_view kLadybugNamePrefix = "frmPngFly";

// Something the application owns and destroys, newest first, at the end.
class Component {
 public:
  virtual ~Component() = default;
};

// The ladybugs' host, privately: only the application creates ladybugs.
class Application final : private LadybugHost {
 public:
  // Gives the platform the program's title.
  Application(Platform& platform, RandomSource& random);
  // Destroys the components that are left, newest first.
  ~Application() override;
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  Platform& GetPlatform() override { return platform_; }
  RandomSource& GetRandom() override { return random_; }
  // The title of the program's message boxes.
  const std::string& Title() const { return title_; }

  // Appends a component made elsewhere (the settings dialog "frmMain").
  // When `owned` is given, the application destroys it with the others.
  void AddComponent(std::string name, std::unique_ptr<Component> owned = nullptr);
  // Creates a ladybug, shows it at the centre of `startMonitor` and returns
  // it; its window joins the components. An error during the creation
  // leaves no trace of it among them and goes to the caller.
  Ladybug& CreateLadybug(const Monitor& startMonitor);
  // The same on the primary monitor.
  Ladybug& CreateLadybug();
  // Destroys every ladybug, hidden ones included; other components stay.
  void CloseAllLadybugs();
  // Puts every ladybug among the topmost windows or back among the others.
  void SetLadybugsOnTop(bool onTop);
  // Moves every ladybug that is off the desktop's monitors now onto the
  // nearest one.
  void KeepLadybugsOnDesktop();
  // Destroys every component, newest first, without any close handler.
  void DestroyComponents();

  // The box for an error raised inside an event handler while the message
  // loop runs: error icon, the application's title, the message.
  void ShowHandlerError(const std::exception& error);
  // Runs an event handler; a failure is shown and the program goes on.
  template <typename Handler>
  void RunHandler(Handler&& handler) {
    try {
      handler();
    } catch (const std::exception& error) {
      ShowHandlerError(error);
    }
  }

  std::vector<std::string> ComponentNames() const;
  // The live ladybugs, oldest first.
  std::vector<Ladybug*> Ladybugs() const;

 private:
  // One component: a ladybug, or a component made elsewhere (owned or not).
  struct Entry {
    std::string name;
    std::unique_ptr<Component> owned;
    std::unique_ptr<Ladybug> ladybug;
  };

  // --- LadybugHost ---
  FrameCompositor& GetCompositor() override { return compositor_; }
  // A ladybug window name no component has yet, regardless of case.
  std::string NewLadybugName() override;
  void RunEventHandler(const std::function<void()>& handler) override { RunHandler(handler); }
  void ShowPlainBox(const std::string& text) override;

  bool HasComponentNamed(std::string_view name) const;
  // Whether every number a ladybug made in this millisecond could draw is
  // taken, so that no name is left for it.
  bool AllLadybugNamesTaken(std::string_view stem) const;
  static bool IsLadybug(const Entry& entry);
  // Takes the entry out of the list before its component dies, so that
  // nothing the component does while dying finds itself still listed.
  void Destroy(std::vector<Entry>::iterator entry);

  Platform& platform_;
  RandomSource& random_;
  std::string title_ = kApplicationTitle;
  // Declared before the components, so that it outlives every ladybug.
  FrameCompositor compositor_;
  std::vector<Entry> components_;
};

// The handler-error text: the message, with a full stop added when its last
// character sorts after ".".
std::string HandlerErrorText(std::string_view message);

}  // namespace dotwander
