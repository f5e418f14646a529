#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <ostream>
#include <streambuf>
#include <string>

#include "app/batch_watch.hpp"
#include "options/program_arguments.hpp"
#include "platform/error_terminal.hpp"

namespace morvane::app {

// The line a batch shows on standard error while it runs: the sources done
// of all, a bar, the current file and the time so far and left, redrawn
// in place at most every kProgressInterval and erased at the end. Every
// other line written to the stream meanwhile erases it first, so the lines
// of problems stand whole. It draws with "\r" and spaces alone.
inline constexpr std::chrono::milliseconds kProgressInterval{100};

class ProgressLine final : public BatchWatch {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  // `columns` gives the terminal's width when asked, 0 when unknown.
  ProgressLine(std::ostream& err, std::function<int()> columns, Clock now);
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;
  ~ProgressLine() override;

  void Starting(std::string_view path, std::size_t done,
                std::size_t total) override;
  void Finished(bool converted) override;
  void Ended() override;

 private:
  // Passes everything on to the stream's own buffer, the line erased first.
  class Erasing final : public std::streambuf {
   public:
    Erasing(ProgressLine& line, std::streambuf* target)
        : line_(line), target_(target) {}

   protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    int sync() override;

   private:
    ProgressLine& line_;
    std::streambuf* target_;
  };

  void MaybeDraw();
  void Erase();
  std::string Line(int width) const;

  std::ostream& err_;
  std::streambuf* target_;
  Erasing erasing_;
  std::function<int()> columns_;
  Clock now_;
  std::chrono::steady_clock::time_point began_;
  std::chrono::steady_clock::time_point drawn_at_;
  bool drawn_once_ = false;
  std::size_t shown_width_ = 0;  // 0: nothing shown
  std::size_t done_ = 0;
  std::size_t total_ = 0;
  std::string current_;
};

// The line for `done` of `total` with `current` as the file, `elapsed` so
// far, fitted into `width` columns (the file's name cut first).
std::string ProgressText(std::size_t done, std::size_t total,
                         std::string_view current,
                         std::chrono::milliseconds elapsed, int width);

// Whether a batch shows the line: as forced, or when standard error is a
// terminal that is not dumb and standard output is not (or is quiet).
bool ShowsProgress(options::ProgramArguments::Progress progress, bool quiet,
                   const platform::ErrorTerminal& terminal);

}  // namespace morvane::app
