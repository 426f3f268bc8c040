// What a ladybug needs from the program that owns it. Everything it hands
// out outlives the ladybugs it is handed to.
#pragma once

#include <functional>
#include <string>

#include "ladybug/RandomSource.h"
#include "platform.h"
#include "render/FrameCompositor.h"

namespace dotwander {

class LadybugHost {
 public:
  virtual ~LadybugHost() = default;
  virtual Platform& GetPlatform() = 0;
  virtual RandomSource& GetRandom() = 0;
  // The one compositor of the program; a ladybug uses it only within a
  // redraw, so it is free for the next one when the redraw returns.
  virtual FrameCompositor& GetCompositor() = 0;
  // A window name that no component of the program has. It may draw
  // random numbers, so the ladybug asks for it at its place among the
  // creation's draws.
  virtual std::string NewLadybugName() = 0;
  // Runs an event handler of the ladybug (its timer's tick): a failure is
  // shown in the program's error box, and the ladybug lives on.
  virtual void RunEventHandler(const std::function<void()>& handler) = 0;
  // A plain message box titled with the program's title.
  virtual void ShowPlainBox(const std::string& text) = 0;
};

}  // namespace dotwander
