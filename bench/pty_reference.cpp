// Reference programs for the pseudo-terminal benchmarks: what a minimal
// terminal program costs, to compare Morvane against.
//   pty_reference screen   draws one full 80 x 25 screen with ncurses, then
//                          waits for a key and exits
//   pty_reference echo     echoes every byte in raw mode until "q"
#include <curses.h>
#include <termios.h>
#include <unistd.h>

#include <clocale>
#include <cstring>

namespace {

int DrawOneScreen() {
  std::setlocale(LC_ALL, "");
  initscr();
  cbreak();
  noecho();
  curs_set(0);
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < 80; ++column) {
      mvaddch(row, column, static_cast<chtype>('A' + (row + column) % 26));
    }
  }
  mvaddstr(24, 0, "REFERENCE READY");
  refresh();
  getch();
  endwin();
  return 0;
}

int EchoBytes() {
  termios saved{};
  tcgetattr(STDIN_FILENO, &saved);
  termios raw = saved;
  cfmakeraw(&raw);
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  const char ready[] = "ECHO READY\r\n";
  write(STDOUT_FILENO, ready, sizeof ready - 1);
  char byte = 0;
  while (read(STDIN_FILENO, &byte, 1) == 1 && byte != 'q') {
    if (write(STDOUT_FILENO, &byte, 1) != 1) break;
  }
  tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "screen") == 0) return DrawOneScreen();
  if (argc == 2 && std::strcmp(argv[1], "echo") == 0) return EchoBytes();
  return 2;
}
