// The idle system of Linux desktops: the desktop's idle source, the
// session lock, run mode's process, termination signals and the autostart
// entry, woken by poll() and nothing else while the user works. Only
// Connect() and the session's name know the source is the X server's; a
// Wayland compositor's idle notifications come in as another IdleSource.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "idle/IdleSource.h"
#include "idle/IdleSystem.h"
#include "idle/RunModeProcess.h"

namespace dotwander {

class LinuxIdleSystem final : public IdleSystem {
 public:
  // `runModeArguments`: what run mode is started with, "/s" first.
  LinuxIdleSystem(std::string programName, std::string executable,
                  std::vector<std::string> runModeArguments);

  std::string ProgramName() const override { return programName_; }
  void WriteToStandardOutput(const std::string& text) override;
  void WriteToStandardError(const std::string& text) override;

  SessionLockOutcome TakeSessionLock() override;
  std::optional<std::string> Connect() override;
  void WatchForIdle(std::uint32_t milliseconds, IdleCountStart start) override;
  bool Inhibited() override;
  void CheckInhibitionIn(std::uint32_t milliseconds) override;

  std::optional<std::string> StartRunMode() override;
  void EndRunMode() override;

  IdleEvent WaitForEvent() override;

  AutostartOutcome SetAutostart(bool on) override;

 private:
  std::string programName_;
  std::string executable_;  // what run mode starts: this program's own file
  std::vector<std::string> runModeArguments_;
  std::optional<std::string> signalFailure_;
  std::unique_ptr<IdleSource> source_;
  RunModeProcess runMode_;
  // CLOCK_MONOTONIC milliseconds of the InhibitionCheckDue to come.
  std::optional<std::uint64_t> inhibitionCheckAt_;
};

}  // namespace dotwander
