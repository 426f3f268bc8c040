/*
 * Adds up, per bucket, the ticks that running timers promised, and writes them beside the
 * delivered ones on destruction. Ended() books a finished period; the destructor first books the
 * periods still running, up to one common moment.
 */
#include "qt/TickStats.h"

#include <cstdio>

namespace dotwander {
namespace {

constexpr int kPauseBucket = 0;

}  // namespace

int TickStats::Bucket(int interval) {
  return (interval == 20 || interval == 30 || interval == 500) ? interval : kPauseBucket;
}

void TickStats::Ended(const Period& period, Clock::time_point end) {
  if (period.interval <= 0) return;
  const double elapsed = std::chrono::duration<double, std::milli>(end - period.start).count();
  // At 20 ms, a period of 1010 ms adds 50.5: fractions are kept.
  counts_[Bucket(period.interval)].nominal += elapsed / period.interval;
}

TickStats::~TickStats() {
  const auto now = Clock::now();
  // The periods are read through their pointers, so they must still exist here.
  for (const Period* period : running_) Ended(*period, now);
  std::FILE* file = std::fopen(path_.c_str(), "w");
  if (!file) return;
  for (const auto& [bucket, counts] : counts_) {
    const char* name = bucket == kPauseBucket ? "pause" : nullptr;
    if (name) {
      std::fprintf(file, "%s delivered=%lld nominal=%.1f\n", name, counts.delivered,
                   counts.nominal);
    } else {
      std::fprintf(file, "%dms delivered=%lld nominal=%.1f\n", bucket, counts.delivered,
                   counts.nominal);
    }
  }
  std::fclose(file);
}

}  // namespace dotwander
