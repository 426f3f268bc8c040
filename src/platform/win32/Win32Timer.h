// Message-loop timers: SetTimer on one hidden message-only window, each
// timer under an identifier of its own that is never reused.
#pragma once

#include <windows.h>

#include <functional>
#include <unordered_map>

#include "platform.h"

namespace dotwander {

class Win32Timer;

class TimerHost {
 public:
  TimerHost();
  ~TimerHost();
  TimerHost(const TimerHost&) = delete;
  TimerHost& operator=(const TimerHost&) = delete;

  HWND Window() const { return window_; }
  UINT_PTR Register(Win32Timer& timer);
  void Unregister(UINT_PTR id);
  // The timer with this identifier, or none once it has been destroyed
  // (a WM_TIMER may still be queued for it).
  Win32Timer* Find(UINT_PTR id) const;

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  HWND window_ = nullptr;
  UINT_PTR nextId_ = 1;
  std::unordered_map<UINT_PTR, Win32Timer*> timers_;
};

class Win32Timer final : public PlatformTimer {
 public:
  Win32Timer(TimerHost& host, std::function<void()> onTick);
  ~Win32Timer() override;
  Win32Timer(const Win32Timer&) = delete;
  Win32Timer& operator=(const Win32Timer&) = delete;

  void SetInterval(int milliseconds) override;
  void Start() override;
  void Stop() override;

  void Tick();

 private:
  void Arm();

  TimerHost& host_;
  UINT_PTR id_;
  std::function<void()> onTick_;
  int interval_ = 1000;
  bool running_ = false;
};

}  // namespace dotwander
