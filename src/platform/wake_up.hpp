#pragma once

namespace morvane::platform {

// A way for other threads to wake a thread that waits for them: a pipe,
// readable once Notify has been called, waited on with the exit signals, so
// the wait wakes for either, with no window in which one is lost.
class WakeUp {
 public:
  // Throws std::system_error when no pipe can be made.
  WakeUp();
  ~WakeUp();
  WakeUp(const WakeUp&) = delete;
  WakeUp& operator=(const WakeUp&) = delete;

  // Makes the pipe readable; safe from any thread, never blocks.
  void Notify();
  // Empties the pipe: what was notified so far has been seen.
  void Drain();
  // Blocks until the pipe is readable or an exit signal has arrived, also
  // one that came before the call. Other signals (a resize, Ctrl+Z) do not
  // end the wait: their flags are for the key waits to take.
  void WaitForNoticeOrExitSignal() const;

 private:
  int read_fd_ = -1;
  int write_fd_ = -1;
};

// Blocks every signal the program handles in the calling thread, so that
// they are delivered to the main thread, which waits for them and acts.
void BlockHandledSignalsInThisThread();

}  // namespace morvane::platform
