#pragma once

namespace morvane::platform {

// A way for other threads to wake a thread that waits in
// WaitForInputOrSignal: a pipe, readable once Notify has been called, so the
// wait wakes for a signal and for the other threads alike, with no window
// in which either is lost.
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
  // The descriptor to wait on.
  int fd() const { return read_fd_; }

 private:
  int read_fd_ = -1;
  int write_fd_ = -1;
};

// Blocks every signal the program handles in the calling thread, so that
// they are delivered to the main thread, which waits for them and acts.
void BlockHandledSignalsInThisThread();

}  // namespace morvane::platform
