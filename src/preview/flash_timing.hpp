#pragma once

#include <chrono>

namespace morvane::preview {

// A Spectrum swaps the ink and paper of its flashing cells every 16 frames
// of its 50 Hz picture.
inline constexpr std::chrono::milliseconds kFlashPeriod{320};

// When the flashing cells of what is shown swap their colours, on a clock
// the caller reads: counted from when they came into view, so that a
// flashing picture always starts in its first half. Stopped, it asks for no
// time at all.
class FlashTiming {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  // Flashing cells came into view at `now`.
  void Start(TimePoint now) {
    start_ = now;
    running_ = true;
  }
  // No flashing cell is in view.
  void Stop() { running_ = false; }
  bool Running() const { return running_; }

  // Whether flashing cells show their second half at `now`: ink and paper
  // swapped.
  bool Swapped(TimePoint now) const;
  // The milliseconds from `now` until the next swap, rounded up so that a
  // wait of that long ends after it; -1 while stopped.
  int MillisecondsToNextSwap(TimePoint now) const;

 private:
  TimePoint start_{};
  bool running_ = false;
};

}  // namespace morvane::preview
