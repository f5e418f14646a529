#include "platform/signals.hpp"

#include <poll.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cerrno>
#include <string>

namespace morvane::platform {
namespace {

// Signal handlers may only touch lock-free atomics.
std::atomic<int> exit_signal{0};
std::atomic<bool> resize_pending{false};
std::atomic<bool> suspend_pending{false};
static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<bool>::is_always_lock_free);

// Every signal that by default ends the process and does not report a fault
// of the program's own ends it as Ctrl+C does, with the terminal restored and
// no temporary file left: by default each of them would kill it with the
// terminal raw and a new .scr half-written. That is kill's SIGTERM, a closed
// terminal's SIGHUP, the user signals, the timers, a CPU time limit's SIGXCPU
// and the rest below. SIGPIPE too: by default it kills the program at a write
// to a closed pipe (`morvane *.bmp | head`), which can come while a new .scr
// is only a temporary file; caught, the write fails and the program ends
// cleanly. SIGXFSZ is ignored instead (see InstallSignalHandlers), and the
// signals of a fault (SIGSEGV, SIGABRT, ..., and SIGQUIT, which asks for a
// core dump) are left to the terminal's crash restore. SIGPOLL only where it
// is a name of its own for SIGIO's terminating default; BSD's SIGIO is
// ignored by default and stays so.
constexpr int kNamedExitSignals[] = {
    SIGINT,    SIGTERM, SIGHUP,    SIGPIPE, SIGUSR1,
    SIGUSR2,   SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
#ifdef SIGPOLL
    SIGPOLL,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

// Calls `action` with each exit signal: the named ones and the real-time
// signals, whose range is only known at run time.
template <typename Action>
void ForEachExitSignal(Action action) {
  for (int signal_number : kNamedExitSignals) action(signal_number);
#if defined(SIGRTMIN) && defined(SIGRTMAX)
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX;
       ++signal_number) {
    action(signal_number);
  }
#endif
}

void OnExitSignal(int signal_number) {
  // The first exit signal is the one the program reports and exits with.
  int expected = 0;
  exit_signal.compare_exchange_strong(expected, signal_number);
}

void OnResize(int) { resize_pending.store(true); }

void OnSuspend(int) { suspend_pending.store(true); }

// Every signal a wait must wake up for.
sigset_t HandledSignals() {
  sigset_t set;
  sigemptyset(&set);
  ForEachExitSignal(
      [&set](int signal_number) { sigaddset(&set, signal_number); });
  sigaddset(&set, SIGWINCH);
  sigaddset(&set, SIGTSTP);
  return set;
}

struct sigaction HandlerAction(void (*handler)(int), int flags,
                               const sigset_t& handled) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  // The handlers do not interrupt each other.
  action.sa_mask = handled;
  return action;
}

void Install(int signal_number, void (*handler)(int), int flags) {
  const struct sigaction action =
      HandlerAction(handler, flags, HandledSignals());
  sigaction(signal_number, &action, nullptr);
}

bool IsIgnored(int signal_number) {
  struct sigaction current {};
  sigaction(signal_number, nullptr, &current);
  return current.sa_handler == SIG_IGN;
}

bool suspend_ignored_at_start = false;
bool suspend_caught = false;

}  // namespace

ExitRequested::ExitRequested(int signal_number)
    : std::runtime_error("ended by signal " + std::to_string(signal_number)),
      signal_number_(signal_number) {}

void InstallSignalHandlers() {
  // One call for each signal puts the handler in and gives back the action
  // it replaced. A signal ignored at start (nohup, a background job) gets
  // its SIG_IGN back and stays ignored, as the user asked for; the signals
  // are blocked meanwhile, so one that arrives in between either waits for
  // its handler or, ignored again, is discarded. No SA_RESTART: a blocking
  // call must wake up. A signal that cannot be caught here (one a debugger
  // such as Valgrind keeps for itself) keeps its action.
  const sigset_t handled = HandledSignals();
  sigset_t old_mask;
  pthread_sigmask(SIG_BLOCK, &handled, &old_mask);
  const struct sigaction exit_action = HandlerAction(OnExitSignal, 0, handled);
  ForEachExitSignal([&exit_action](int signal_number) {
    struct sigaction replaced {};
    if (sigaction(signal_number, &exit_action, &replaced) == 0 &&
        replaced.sa_handler == SIG_IGN) {
      sigaction(signal_number, &replaced, nullptr);
    }
  });
  const struct sigaction resize_action =
      HandlerAction(OnResize, SA_RESTART, handled);
  sigaction(SIGWINCH, &resize_action, nullptr);
  signal(SIGXFSZ, SIG_IGN);
  pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
}

int PendingExitSignal() { return exit_signal.load(); }

void ThrowIfExitRequested() {
  if (const int signal_number = PendingExitSignal(); signal_number != 0) {
    throw ExitRequested(signal_number);
  }
}

int ExitStatusAfterSignals(int status) {
  const int signal_number = PendingExitSignal();
  return signal_number != 0 ? ExitRequested(signal_number).exit_status()
                            : status;
}

bool TakeResize() { return resize_pending.exchange(false); }

void ResetSignalState() {
  exit_signal.store(0);
  resize_pending.store(false);
  suspend_pending.store(false);
}

void CatchSuspendSignal() {
  if (suspend_caught) return;
  suspend_ignored_at_start = IsIgnored(SIGTSTP);
  if (suspend_ignored_at_start) return;
  Install(SIGTSTP, OnSuspend, SA_RESTART);
  suspend_caught = true;
}

void ReleaseSuspendSignal() {
  if (!suspend_caught) return;
  signal(SIGTSTP, SIG_DFL);
  suspend_caught = false;
  suspend_pending.store(false);
}

bool TakeSuspend() { return suspend_pending.exchange(false); }

bool SuspendPending() { return suspend_pending.load(); }

void StopUntilContinued() {
  // The default action stops the process; raise returns after SIGCONT.
  signal(SIGTSTP, SIG_DFL);
  sigset_t tstp, old;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  pthread_sigmask(SIG_UNBLOCK, &tstp, &old);
  raise(SIGTSTP);
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  if (suspend_caught) Install(SIGTSTP, OnSuspend, SA_RESTART);
  suspend_pending.store(false);
}

WaitResult WaitForInputOrSignal(int fd, int timeout_milliseconds) {
  // Block the handled signals while the flags are looked at; ppoll unblocks
  // them atomically as it starts to wait.
  const sigset_t handled = HandledSignals();
  sigset_t old;
  pthread_sigmask(SIG_BLOCK, &handled, &old);
  sigset_t during_wait = old;
  ForEachExitSignal([&during_wait](int signal_number) {
    sigdelset(&during_wait, signal_number);
  });
  sigdelset(&during_wait, SIGWINCH);
  sigdelset(&during_wait, SIGTSTP);

  WaitResult result = WaitResult::kSignal;
  if (exit_signal.load() == 0 && !resize_pending.load() &&
      !suspend_pending.load()) {
    pollfd poll_fd{fd, POLLIN, 0};
    const timespec timeout{timeout_milliseconds / 1000,
                           (timeout_milliseconds % 1000) * 1000000L};
    const int ready =
        ppoll(&poll_fd, 1, timeout_milliseconds >= 0 ? &timeout : nullptr,
              &during_wait);
    if (ready == 0) {
      result = WaitResult::kTimeout;
    } else if (ready > 0) {
      // A hung-up terminal also reports input; it must not be read forever.
      result = (poll_fd.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0
                   ? WaitResult::kHangUp
                   : WaitResult::kInput;
    } else if (ready < 0 && errno != EINTR) {
      result = WaitResult::kHangUp;
    }
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  return result;
}

}  // namespace morvane::platform
