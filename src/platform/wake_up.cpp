#include "platform/wake_up.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/signals.hpp"

namespace morvane::platform {
namespace {

void MakeNonBlocking(int fd) {
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  fcntl(fd, F_SETFD, FD_CLOEXEC);
}

}  // namespace

WakeUp::WakeUp() {
  int fds[2];
  if (pipe(fds) != 0) throw std::system_error(errno, std::generic_category());
  read_fd_ = fds[0];
  write_fd_ = fds[1];
  MakeNonBlocking(read_fd_);
  MakeNonBlocking(write_fd_);
}

WakeUp::~WakeUp() {
  close(read_fd_);
  close(write_fd_);
}

void WakeUp::Notify() {
  // A full pipe is readable already.
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = write(write_fd_, &byte, 1);
}

void WakeUp::Drain() {
  char bytes[64];
  while (read(read_fd_, bytes, sizeof bytes) > 0) {
  }
}

void WakeUp::WaitForNoticeOrExitSignal() const {
  // The signals are blocked while the flag is looked at; ppoll unblocks
  // them as it starts to wait.
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &old);
  if (PendingExitSignal() == 0) {
    pollfd poll_fd{read_fd_, POLLIN, 0};
    ppoll(&poll_fd, 1, nullptr, &old);
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

void BlockHandledSignalsInThisThread() {
  // Every signal but those of a fault: those stay with the thread that
  // caused it.
  sigset_t all;
  sigfillset(&all);
  for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT}) {
    sigdelset(&all, fault);
  }
  pthread_sigmask(SIG_BLOCK, &all, nullptr);
}

}  // namespace morvane::platform
