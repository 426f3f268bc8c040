/*
 * Turns WM_TIMER messages into callbacks. Each Win32Timer takes an identifier from its TimerHost
 * and arms SetTimer on the host's window; when the message loop dispatches WM_TIMER, WindowProc
 * looks the identifier up and calls Tick, which runs the callback under GuardCallback. The host
 * must outlive its timers, because their destructors still use its window and its map.
 */
#include "Win32Timer.h"

#include "CallbackGuard.h"

namespace dotwander {
namespace {

constexpr const char* kTimerHostClass = "DotwanderTimerHost";

}  // namespace

TimerHost::TimerHost() {
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = &TimerHost::WindowProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = kTimerHostClass;
  RegisterClassExA(&windowClass);
  window_ = CreateWindowExA(0, kTimerHostClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                            GetModuleHandleA(nullptr), nullptr);
  SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

TimerHost::~TimerHost() {
  SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
  DestroyWindow(window_);
}

UINT_PTR TimerHost::Register(Win32Timer& timer) {
  const UINT_PTR id = nextId_++;
  timers_.emplace(id, &timer);
  return id;
}

void TimerHost::Unregister(UINT_PTR id) { timers_.erase(id); }

Win32Timer* TimerHost::Find(UINT_PTR id) const {
  const auto it = timers_.find(id);
  return it == timers_.end() ? nullptr : it->second;
}

LRESULT CALLBACK TimerHost::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER) {
    auto* host = reinterpret_cast<TimerHost*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (Win32Timer* timer = host != nullptr ? host->Find(wParam) : nullptr) timer->Tick();
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// Registering only reserves the identifier; no tick is due until Start arms it.
Win32Timer::Win32Timer(TimerHost& host, std::function<void()> onTick)
    : host_(host), id_(host.Register(*this)), onTick_(std::move(onTick)) {}

Win32Timer::~Win32Timer() {
  Stop();
  host_.Unregister(id_);
}

// On a stopped timer this only stores the value, which the next Start picks up.
void Win32Timer::SetInterval(int milliseconds) {
  interval_ = milliseconds;
  if (running_) Arm();  // SetTimer on a running identifier restarts its period
}

void Win32Timer::Start() {
  running_ = true;
  Arm();
}

void Win32Timer::Stop() {
  running_ = false;
  KillTimer(host_.Window(), id_);
}

void Win32Timer::Arm() {
  // An interval of 0 or less becomes 1, so that -5, say, is not cast to a huge unsigned period.
  SetTimer(host_.Window(), id_, static_cast<UINT>(interval_ > 0 ? interval_ : 1), nullptr);
}

void Win32Timer::Tick() {
  // The handler may destroy this timer (and the function with it): run a
  // copy.
  const std::function<void()> onTick = onTick_;
  GuardCallback([&] { onTick(); });
}

}  // namespace dotwander
