#pragma once

#include <chrono>
#include <functional>

#include "convert/conversion_pipeline.hpp"
#include "text/console.hpp"

namespace morvane::app {

// The files chosen with one Enter in the list, converted one after another:
// one run, shown as it goes.
class ListBatch {
 public:
  using Clock = std::chrono::steady_clock;
  // How often at most the window is shown while files are converted: often
  // enough for the lines to be read as they come, seldom enough that a fast
  // batch spends no time worth telling on drawing.
  static constexpr Clock::duration kShowEvery = std::chrono::milliseconds(50);

  // `now` tells the time (tests give a clock of their own). The batch starts
  // as the list's last frame was shown, at the key that chose the files.
  explicit ListBatch(std::function<Clock::time_point()> now = Clock::now);

  convert::ConversionRun& Run() { return run_; }
  // Shows the console's screen when it was last shown kShowEvery ago or
  // more; the list shows the last file's lines when it comes back.
  void ShowIfDue(text::Console& console);

 private:
  convert::ConversionRun run_;
  std::function<Clock::time_point()> now_;
  Clock::time_point last_shown_;
};

}  // namespace morvane::app
