// A small program on the real terminal backend, for the end-to-end tests of
// the terminal: it draws a known screen and then shows the code of each key
// it reads as "KEY 4800 #1" on row 22, until "q".
//
//   console_probe            draw, show keys, "q" ends with status 0
//   console_probe terminate  draw, then std::terminate after the first key
//   console_probe segv       draw, then SIGSEGV after the first key
//   console_probe overdraw OLD NEW
//                            draw with OLD at the start of row 12; "x"
//                            writes NEW over it
//
// "r" draws the same screen again (nothing should reach the terminal);
// "n" is read and ignored.
#include <signal.h>

#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "platform/signals.hpp"
#include "platform/standard_streams.hpp"
#include "platform/terminal.hpp"
#include "text/console.hpp"
#include "text/io_status.hpp"
#include "ui/key_codes.hpp"

namespace {

using morvane::text::Console;

constexpr int kKeyRow = 22;

void Put(Console& console, int column, int row, int attribute,
         std::string_view text) {
  console.MoveCursor(column, row);
  console.SetBackground(attribute >> 4);
  console.SetForeground(attribute & 0x8F);
  console.WriteText(text);
}

std::string Repeat(std::string_view text, int count) {
  std::string result;
  for (int i = 0; i < count; ++i) result += text;
  return result;
}

std::string Padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

void DrawKnownScreen(Console& console) {
  const int rows =
      console.ScreenMode() == morvane::text::kScreenMode25Rows ? 25 : 50;
  console.SetTextWindow(1, 1, 80, rows);
  console.SetBackground(0);
  console.SetForeground(7);
  console.ClearWindow();
  // The frame, on the row that wraps nothing: 80 cells would scroll.
  Put(console, 1, 1, 0x1B, "╔" + Repeat("═", 78) + "╗");
  Put(console, 1, 2, 0x1B, "║" + Padded(" PROBE", 78) + "║");
  Put(console, 1, 3, 0x31, Padded(" BAR ROW", 79));
  Put(console, 1, 4, 0x1E, Padded(" MARKED ROW", 79));
  Put(console, 1, 5, 0x3E, Padded(" MARKED BAR", 79));
  Put(console, 1, 6, 0x7F, " BOX ");
  Put(console, 6, 6, 0x30, " YES ");
  Put(console, 11, 6, 0x70, " NO ");
  // Every foreground on black, then every background under white.
  for (int colour = 0; colour < 16; ++colour) {
    Put(console, 1 + colour, 7, colour,
        std::string(1, "0123456789ABCDEF"[colour]));
  }
  for (int colour = 0; colour < 8; ++colour) {
    Put(console, 1 + colour, 8, colour << 4 | 15,
        std::string(1, static_cast<char>('0' + colour)));
  }
  // Control characters are shown as their glyphs and never act.
  Put(console, 1, 9, 0x07, "\x01\x02\x03\x0E\x10\x11\x1B\x7F|");
  Put(console, 1, 10, 0x8E, "BLINK");
  Put(console, 1, 11, 0x07, "漢字|e\u0301|");
  Put(console, 1, kKeyRow, 0x07, "KEY ----");
  Put(console, 1, 24, 0x07, "ROW 24");
  Put(console, 1, 25, 0x07, "ROW 25 LAST");
  if (rows == 50) Put(console, 1, 50, 0x07, "ROW 50 LAST");
  console.SetBackground(0);
  console.SetForeground(7);
  console.HideCursor();
}

constexpr int kOverdrawRow = 12;

int RunProbe(std::string_view mode, std::string_view old_row,
             std::string_view new_row) {
  morvane::platform::Terminal terminal;
  morvane::text::IoStatus io;
  Console console(terminal.ScreenMode(), terminal, &terminal, io);
  DrawKnownScreen(console);
  if (mode == "overdraw") Put(console, 1, kOverdrawRow, 0x07, old_row);
  try {
    for (int count = 1;; ++count) {
      const morvane::ui::KeyCode code = morvane::ui::WaitKey(console);
      if (mode == "terminate") std::terminate();
      if (mode == "segv") raise(SIGSEGV);
      if (code == 'q') break;
      if (code == 'n') continue;
      if (code == 'r') {
        DrawKnownScreen(console);
        continue;
      }
      if (code == 'x' && mode == "overdraw") {
        Put(console, 1, kOverdrawRow, 0x07, new_row);
        continue;
      }
      char text[32];
      std::snprintf(text, sizeof text, "KEY %04X #%d", code, count);
      Put(console, 1, kKeyRow, 0x07, Padded(text, 20));
    }
  } catch (const morvane::platform::ExitRequested& exit) {
    terminal.Close();
    return exit.exit_status();
  }
  terminal.Close();
  morvane::platform::WriteStandardOutput("probe finished\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return RunProbe(argc > 1 ? argv[1] : "keys", argc > 2 ? argv[2] : "",
                  argc > 3 ? argv[3] : "");
}
