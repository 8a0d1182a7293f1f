// The pause of the Windows socket layer. A pause must never end before its
// time, and should not run much longer, or a file of many targets takes far
// longer than its pauses. Sleep counts in ticks of the system clock, 15.625
// ms by default: a 10 ms Sleep usually lasts a whole tick, and a wait shorter
// than a tick may return early. So a pause takes its deadline from the
// performance counter and waits on a waitable timer for the time that
// remains, until the counter shows the deadline has passed; the timer is made
// once and closed when the process ends. A tick-bound timer or Sleep would
// make a rest of less than a millisecond last a tick, so such a rest is spun
// out on the counter. timeBeginPeriod is not called: on older Windows it
// changes the timer of the whole system. Everything comes from kernel32.

#include "platform/pause-win32.h"
#include "platform/win32.h"

namespace platform {
namespace {

// CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, from Windows 10 1803 on; the mingw-w64
// headers at hand do not name it yet.
constexpr DWORD kHighResolutionTimer = 0x00000002;

LONGLONG counterNow() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return now.QuadPart;
}

// count * numerator / denominator, rounded up, without overflow for any
// count of milliseconds or counter ticks.
LONGLONG scaleUp(LONGLONG count, LONGLONG numerator, LONGLONG denominator) {
  return count / denominator * numerator +
         (count % denominator * numerator + denominator - 1) / denominator;
}

}  // namespace

void* makeWaitableTimer(unsigned long flags) {
  return CreateWaitableTimerExW(nullptr, nullptr, flags, TIMER_ALL_ACCESS);
}

Pause::Pause(MakeTimer makeTimer)
    : timer_(makeTimer(kHighResolutionTimer)), clock_(Clock::kHighResolutionTimer) {
  // Windows before 10 1803 refuses the flag.
  if (timer_ == nullptr) {
    timer_ = makeTimer(0);
    clock_ = timer_ != nullptr ? Clock::kTimer : Clock::kSleep;
  }
  LARGE_INTEGER perSecond;
  QueryPerformanceFrequency(&perSecond);
  frequency_ = perSecond.QuadPart;
}

Pause::~Pause() {
  if (timer_ != nullptr) CloseHandle(timer_);
}

void Pause::wait(std::uint32_t milliseconds) const {
  const LONGLONG deadline = counterNow() + scaleUp(milliseconds, frequency_, 1000);
  // A tick-bound wait for less than a millisecond would last a whole tick:
  // such a rest is spun out on the counter.
  const LONGLONG spin = clock_ == Clock::kHighResolutionTimer ? 0 : scaleUp(1, frequency_, 1000);
  // The counter, not the timer, decides when the pause is over: a wait that
  // ends early is followed by one for what is left.
  for (LONGLONG now = counterNow(); now < deadline; now = counterNow()) {
    if (deadline - now < spin) {
      YieldProcessor();
      continue;
    }
    const LONGLONG units = scaleUp(deadline - now, 10000000, frequency_);
    LARGE_INTEGER due;
    due.QuadPart = -units;  // negative: relative to now
    const bool waited = timer_ != nullptr &&
                        SetWaitableTimer(timer_, &due, 0, nullptr, nullptr, FALSE) != 0 &&
                        WaitForSingleObject(timer_, INFINITE) == WAIT_OBJECT_0;
    if (!waited) ::Sleep(static_cast<DWORD>(scaleUp(units, 1, 10000)));
  }
}

}  // namespace platform
