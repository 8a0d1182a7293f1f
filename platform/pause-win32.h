// The pause of the Windows socket layer, open to its tests. The performance
// counter decides when a pause is over; the waiting is done by a waitable
// timer, high-resolution where Windows has one (Windows 10 1803 on), else a
// tick-bound one (about 15.6 ms a tick), else the kernel's Sleep.

#ifndef ZORWOL_PLATFORM_PAUSE_WIN32_H_
#define ZORWOL_PLATFORM_PAUSE_WIN32_H_

#include <cstdint>

namespace platform {

class Pause {
 public:
  enum class Clock { kHighResolutionTimer, kTimer, kSleep };

  // Makes a waitable timer as CreateWaitableTimerExW does with these flags,
  // or returns null.
  using MakeTimer = void* (*)(unsigned long flags);

  explicit Pause(MakeTimer makeTimer);
  ~Pause();
  Pause(const Pause&) = delete;
  Pause& operator=(const Pause&) = delete;

  // What the pause waits on.
  Clock clock() const { return clock_; }
  // Returns after at least the given number of milliseconds.
  void wait(std::uint32_t milliseconds) const;

 private:
  void* timer_;
  Clock clock_;
  std::int64_t frequency_;
};

// The timers of Windows itself.
void* makeWaitableTimer(unsigned long flags);

}  // namespace platform

#endif  // ZORWOL_PLATFORM_PAUSE_WIN32_H_
