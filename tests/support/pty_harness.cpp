#include "support/pty_harness.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <thread>

extern char** environ;

namespace morvane::testing {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

struct PtyCallbacks {
  static int SetTermProp(VTermProp prop, VTermValue* value, void* user) {
    auto& session = *static_cast<PtySession*>(user);
    switch (prop) {
      case VTERM_PROP_CURSORVISIBLE:
        session.cursor_visible_ = value->boolean != 0;
        break;
      case VTERM_PROP_ALTSCREEN:
        session.alt_screen_ = value->boolean != 0;
        break;
      case VTERM_PROP_TITLE:
        session.title_ = value->string != nullptr ? value->string : "";
        break;
      default:
        break;
    }
    return 1;
  }
  static int Bell(void* user) {
    ++static_cast<PtySession*>(user)->bells_;
    return 1;
  }
  // libvterm's answers to the program's queries go back to the program.
  static void Output(const char* bytes, std::size_t length, void* user) {
    const int master = static_cast<PtySession*>(user)->master_;
    while (length > 0) {
      const ssize_t written = write(master, bytes, length);
      if (written <= 0) return;
      bytes += written;
      length -= static_cast<std::size_t>(written);
    }
  }
};

namespace {

VTermScreenCallbacks MakeCallbacks() {
  VTermScreenCallbacks callbacks{};
  callbacks.settermprop = PtyCallbacks::SetTermProp;
  callbacks.bell = PtyCallbacks::Bell;
  return callbacks;
}
const VTermScreenCallbacks kCallbacks = MakeCallbacks();

void AppendUtf8(std::string& out, std::uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

void SetColour(const VTermColor& colour, int& index, unsigned char* rgb) {
  if (VTERM_COLOR_IS_DEFAULT_FG(&colour) ||
      VTERM_COLOR_IS_DEFAULT_BG(&colour)) {
    index = -1;
  } else if (VTERM_COLOR_IS_INDEXED(&colour)) {
    index = colour.indexed.idx;
  } else {
    index = -2;
    rgb[0] = colour.rgb.red;
    rgb[1] = colour.rgb.green;
    rgb[2] = colour.rgb.blue;
  }
}

// libvterm 0.1.4 loses the character that follows a repeat (REP, "CSI n b")
// ending one column before the right margin, where a real terminal shows it;
// ncurses uses REP for runs of line-drawing characters. The program is
// therefore given a compiled copy of its terminal description without "rep",
// in a directory made once per test process. Empty when that fails.
struct MadeTerminfo {
  std::map<std::string, std::string> directories;
  ~MadeTerminfo() {
    for (const auto& [term, directory] : directories) {
      if (!directory.empty()) std::filesystem::remove_all(directory);
    }
  }
};

std::string TerminfoWithoutRepeat(const std::string& term) {
  static MadeTerminfo made_terminfo;
  auto& made = made_terminfo.directories;
  if (const auto found = made.find(term); found != made.end()) {
    return found->second;
  }
  std::string directory;
  char pattern[] = "/tmp/morvane_terminfo_XXXXXX";
  if (mkdtemp(pattern) != nullptr) {
    const std::string command = "infocmp -x -1 '" + term +
                                "' 2>/dev/null | grep -v '^[[:space:]]*rep=' "
                                "| tic -x -o '" +
                                pattern + "' - 2>/dev/null";
    if (std::system(command.c_str()) == 0) directory = pattern;
  }
  made[term] = directory;
  return directory;
}

// The environment for the program: the test's own with the overrides.
std::vector<std::string> BuildEnvironment(const PtyOptions& options) {
  std::map<std::string, std::optional<std::string>> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    const std::size_t equals = text.find('=');
    if (equals == std::string::npos) continue;
    variables[text.substr(0, equals)] = text.substr(equals + 1);
  }
  variables["TERM"] = "xterm-256color";
  variables["LANG"] = "C.UTF-8";
  variables["LC_ALL"] = "C.UTF-8";
  variables.erase("NO_COLOR");
  variables.erase("COLUMNS");
  variables.erase("LINES");
  variables.erase("ESCDELAY");
  for (const auto& [name, value] : options.env) variables[name] = value;
  if (variables["TERM"] && !variables.contains("TERMINFO")) {
    const std::string terminfo = TerminfoWithoutRepeat(*variables["TERM"]);
    if (!terminfo.empty()) variables["TERMINFO"] = terminfo;
  }
  std::vector<std::string> result;
  for (const auto& [name, value] : variables) {
    if (value) result.push_back(name + "=" + *value);
  }
  return result;
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  pointers.reserve(strings.size() + 1);
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// In the forked child, where only async-signal-safe calls are allowed: the
// session leader runs the program as its foreground job, as a shell with job
// control would, then ends the way the program ended.
[[noreturn]] void RunJobControlParent(int master, int slave, int pid_pipe,
                                      const char* directory, char** argv,
                                      char** envp) {
  // Only the test holds the terminal's side, so that closing it hangs the
  // terminal up.
  close(master);
  setsid();
  ioctl(slave, TIOCSCTTY, 0);
  dup2(slave, STDIN_FILENO);
  dup2(slave, STDOUT_FILENO);
  dup2(slave, STDERR_FILENO);
  if (slave > STDERR_FILENO) close(slave);
  const pid_t program = fork();
  if (program == 0) {
    setpgid(0, 0);
    // Take the terminal as the foreground job; SIGTTOU would stop a
    // background group that tries.
    signal(SIGTTOU, SIG_IGN);
    tcsetpgrp(STDIN_FILENO, getpid());
    signal(SIGTTOU, SIG_DFL);
    close(pid_pipe);
    if (directory[0] != '\0' && chdir(directory) != 0) _exit(126);
    execve(argv[0], argv, envp);
    _exit(127);
  }
  setpgid(program, program);
  (void)!write(pid_pipe, &program, sizeof program);
  close(pid_pipe);
  // The hang-up when the test closes the terminal is for the program.
  signal(SIGHUP, SIG_IGN);
  int status = 0;
  while (waitpid(program, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFSIGNALED(status)) {
    const int signal_number = WTERMSIG(status);
    signal(signal_number, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal_number);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    kill(getpid(), signal_number);
  }
  _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 125);
}

}  // namespace

PtySession::PtySession(PtyOptions options)
    : columns_(options.columns), rows_(options.rows) {
  if (options.argv.empty()) throw std::invalid_argument("no program to run");
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns_);
  size.ws_row = static_cast<unsigned short>(rows_);
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
    throw std::runtime_error("openpty failed");
  }
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  tcgetattr(slave_, &modes_before_);

  vterm_ = vterm_new(rows_, columns_);
  vterm_set_utf8(vterm_, 1);
  vterm_output_set_callback(vterm_, PtyCallbacks::Output, this);
  screen_ = vterm_obtain_screen(vterm_);
  vterm_screen_set_callbacks(screen_, &kCallbacks, this);
  vterm_screen_enable_altscreen(screen_, 1);
  if (options.default_foreground || options.default_background) {
    VTermState* state = vterm_obtain_state(vterm_);
    VTermColor foreground{};
    VTermColor background{};
    vterm_state_get_default_colors(state, &foreground, &background);
    if (const auto& rgb = options.default_foreground) {
      vterm_color_rgb(&foreground, (*rgb)[0], (*rgb)[1], (*rgb)[2]);
      foreground.type |= VTERM_COLOR_DEFAULT_FG;
    }
    if (const auto& rgb = options.default_background) {
      vterm_color_rgb(&background, (*rgb)[0], (*rgb)[1], (*rgb)[2]);
      background.type |= VTERM_COLOR_DEFAULT_BG;
    }
    vterm_state_set_default_colors(state, &foreground, &background);
  }
  vterm_screen_reset(screen_, 1);

  std::vector<std::string> environment = BuildEnvironment(options);
  std::vector<char*> envp = Pointers(environment);
  std::vector<char*> argv = Pointers(options.argv);
  int pid_pipe[2];
  if (pipe2(pid_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");

  leader_pid_ = fork();
  if (leader_pid_ < 0) throw std::runtime_error("fork failed");
  if (leader_pid_ == 0) {
    close(pid_pipe[0]);
    RunJobControlParent(master_, slave_, pid_pipe[1],
                        options.working_directory.c_str(), argv.data(),
                        envp.data());
  }
  close(pid_pipe[1]);
  pid_t program = -1;
  ssize_t got;
  while ((got = read(pid_pipe[0], &program, sizeof program)) < 0 &&
         errno == EINTR) {
  }
  close(pid_pipe[0]);
  program_pid_ = got == sizeof program ? program : leader_pid_;
}

PtySession::~PtySession() {
  if (!exit_ && leader_pid_ > 0) {
    kill(program_pid_, SIGKILL);
    kill(program_pid_, SIGCONT);
    int status = 0;
    waitpid(leader_pid_, &status, 0);
  }
  if (vterm_ != nullptr) vterm_free(vterm_);
  if (master_ >= 0) close(master_);
  if (slave_ >= 0) close(slave_);
}

void PtySession::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(master_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EAGAIN || errno == EINTR) {
        ReadOnce(milliseconds{10});  // let the program drain its input
        continue;
      }
      return;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

namespace {

// Whether the escape sequence at `at` has come whole: a control sequence
// (ESC [) once its final byte is there, any other at once.
bool SequenceComplete(const std::string& bytes, std::size_t at) {
  if (at + 1 >= bytes.size()) return false;
  if (bytes[at + 1] != '[') return true;
  for (std::size_t i = at + 2; i < bytes.size(); ++i) {
    if (bytes[i] >= 0x40 && bytes[i] <= 0x7E) return true;
  }
  return false;
}

// Whether every thread of the process `pid` is asleep or stopped, or the
// process is gone: it then waits (for a key, a timer) and sends nothing
// until woken. A thread running, or waiting on the disk, has more to do.
bool ProcessIdle(pid_t pid) {
  std::error_code error;
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    std::ifstream stat(task.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // The state follows the name, which is in parentheses and may hold any
    // character.
    const std::size_t name_end = line.rfind(')');
    if (name_end == std::string::npos || name_end + 2 >= line.size()) continue;
    const char state = line[name_end + 2];
    if (state != 'S' && state != 'T' && state != 't' && state != 'Z' &&
        state != 'X') {
      return false;
    }
  }
  return true;
}

}  // namespace

// libvterm 0.1.4 reads the standard form of a 24-bit colour with its colour
// space left empty, "38:2::R:G:B" (what the direct-colour descriptions
// send), as red = the empty field, green = R, blue = G. The emulator is
// given "38:2:R:G:B", which it reads right; Output() keeps the bytes as
// sent. A control sequence is passed on whole, so that none is cut there.
void PtySession::Feed(const char* bytes, std::size_t length) {
  output_.append(bytes, length);
  std::size_t end = output_.size();
  const std::size_t escape = output_.rfind('\x1B');
  if (escape != std::string::npos && escape >= fed_ &&
      !SequenceComplete(output_, escape)) {
    end = escape;
  }
  std::string emulated = output_.substr(fed_, end - fed_);
  fed_ = end;
  for (std::size_t at = 0;
       (at = emulated.find("8:2::", at)) != std::string::npos; at += 4) {
    if (at > 0 && (emulated[at - 1] == '3' || emulated[at - 1] == '4')) {
      emulated.erase(at + 4, 1);
    }
  }
  vterm_input_write(vterm_, emulated.data(), emulated.size());
}

bool PtySession::ReadOnce(milliseconds wait) {
  pollfd poll_fd{master_, POLLIN, 0};
  if (poll(&poll_fd, 1, static_cast<int>(wait.count())) <= 0) return false;
  char buffer[65536];
  bool any = false;
  for (;;) {
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) break;
    Feed(buffer, static_cast<std::size_t>(n));
    any = true;
  }
  return any;
}

bool PtySession::Exited() {
  if (exit_) return true;
  int status = 0;
  if (waitpid(leader_pid_, &status, WNOHANG) != leader_pid_) return false;
  PtyExit result;
  result.exited = WIFEXITED(status);
  result.exit_code = result.exited ? WEXITSTATUS(status) : 0;
  result.signal_number = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  exit_ = result;
  return true;
}

bool PtySession::WaitFor(const std::function<bool()>& predicate,
                         milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    if (predicate()) return true;
    if (Clock::now() >= deadline) return false;
    if (!ReadOnce(milliseconds{20}) && Exited()) {
      DrainAfterExit();
      return predicate();
    }
  }
}

bool PtySession::WaitForText(std::string_view text, milliseconds timeout) {
  return WaitFor([&] { return ScreenText().find(text) != std::string::npos; },
                 timeout);
}

bool PtySession::WaitQuiet(milliseconds quiet, milliseconds timeout) {
  // Quiet alone is not enough on a loaded machine, where the program may
  // be held off the processor longer than `quiet` in the middle of a
  // frame: it must also be waiting.
  const auto deadline = Clock::now() + timeout;
  while (Clock::now() < deadline) {
    if (!ReadOnce(quiet) && ProcessIdle(program_pid_)) return true;
  }
  return false;
}

PtyCell PtySession::CellAt(int column, int row) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
  PtyCell result;
  if (cell.chars[0] == static_cast<std::uint32_t>(-1)) {
    // The right half of a wide character.
    result.text.clear();
    result.width = 0;
    return result;
  }
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) {
    AppendUtf8(result.text, cell.chars[i]);
  }
  if (result.text.empty()) result.text = " ";
  result.width = static_cast<unsigned char>(cell.width);
  SetColour(cell.fg, result.foreground, result.foreground_rgb);
  SetColour(cell.bg, result.background, result.background_rgb);
  result.bold = cell.attrs.bold != 0;
  result.reverse = cell.attrs.reverse != 0;
  result.blink = cell.attrs.blink != 0;
  result.underline = cell.attrs.underline != 0;
  return result;
}

std::string PtySession::RowText(int row) const {
  std::string text;
  for (int column = 1; column <= columns_;) {
    const PtyCell cell = CellAt(column, row);
    text += cell.text;
    column += cell.width > 0 ? cell.width : 1;
  }
  return text;
}

std::string PtySession::ScreenText() const {
  std::string text;
  for (int row = 1; row <= rows_; ++row) text += RowText(row) + "\n";
  return text;
}

void PtySession::Resize(int columns, int rows) {
  columns_ = columns;
  rows_ = rows;
  vterm_set_size(vterm_, rows, columns);
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  ioctl(master_, TIOCSWINSZ, &size);
}

void PtySession::Signal(int signal_number) {
  if (!exit_) kill(program_pid_, signal_number);
}

void PtySession::HangUp() {
  if (master_ >= 0) close(master_);
  master_ = -1;
}

bool PtySession::WaitStopped(milliseconds timeout) {
  const std::string path = "/proc/" + std::to_string(program_pid_) + "/stat";
  return WaitFor(
      [&] {
        std::ifstream stat(path);
        std::string line;
        std::getline(stat, line);
        // "pid (name) state ...": the state follows the last ')'.
        const std::size_t paren = line.rfind(')');
        return paren != std::string::npos && paren + 2 < line.size() &&
               line[paren + 2] == 'T';
      },
      timeout);
}

std::optional<PtyExit> PtySession::WaitExit(milliseconds timeout) {
  if (!WaitFor([this] { return Exited(); }, timeout)) return std::nullopt;
  DrainAfterExit();
  return exit_;
}

void PtySession::DrainAfterExit() {
  // What the program wrote last may still be on its way to the master side:
  // a loaded machine can hold a terminal's bytes back longer than any pause
  // a test could wait out. Bytes written now on the program's side come
  // after all of its own, so once they are back nothing of its is left.
  // They are the harness's own: neither recorded nor emulated.
  static constexpr std::string_view kMarker = "\x1B]morvane-drained\x07";
  if (write(slave_, kMarker.data(), kMarker.size()) !=
      static_cast<ssize_t>(kMarker.size())) {
    while (ReadOnce(milliseconds{50})) {
    }
    return;
  }
  std::string pending;
  const auto deadline = Clock::now() + kPtyTimeout;
  while (Clock::now() < deadline) {
    pollfd poll_fd{master_, POLLIN, 0};
    if (poll(&poll_fd, 1, 20) <= 0) continue;
    char buffer[65536];
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) continue;
    pending.append(buffer, static_cast<std::size_t>(n));
    const std::size_t marker = pending.find(kMarker);
    if (marker != std::string::npos) {
      pending.erase(marker, kMarker.size());
      Feed(pending.data(), pending.size());
      return;
    }
    // All but a tail that may be the start of the marker.
    const std::size_t fed =
        pending.size() - std::min(pending.size(), kMarker.size() - 1);
    Feed(pending.data(), fed);
    pending.erase(0, fed);
  }
  Feed(pending.data(), pending.size());
}

termios PtySession::ModesNow() const {
  termios modes{};
  tcgetattr(slave_, &modes);
  return modes;
}

bool SameTerminalModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag &&
         a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         cfgetispeed(&a) == cfgetispeed(&b) &&
         cfgetospeed(&a) == cfgetospeed(&b);
}

std::string DescribeTerminalModes(const termios& modes) {
  char text[128];
  std::snprintf(text, sizeof text, "iflag %#x oflag %#x cflag %#x lflag %#x",
                modes.c_iflag, modes.c_oflag, modes.c_cflag, modes.c_lflag);
  std::string result = text;
  result += " cc";
  for (std::size_t i = 0; i < NCCS; ++i) {
    std::snprintf(text, sizeof text, " %02x", modes.c_cc[i]);
    result += text;
  }
  return result;
}

}  // namespace morvane::testing
