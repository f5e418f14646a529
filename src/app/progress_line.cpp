/*
 * Keeps one line of batch progress up to date on a stream, whose buffer it swaps for one that
 * wipes the line before other output passes. Start and finish events update the counts and ask for
 * a redraw, which is held to a minimum interval. Drawing and wiping write straight to the original
 * buffer, so they do not set off another wipe. The width last drawn is what both share: zero means
 * there is nothing to wipe.
 */
#include "app/progress_line.hpp"

#include <algorithm>
#include <utility>

#include "preview/batch_progress.hpp"
#include "text/display_text.hpp"

namespace morvane::app {
namespace {

// A terminal that does not say its width is taken as the usual one.
constexpr int kDefaultColumns = 80;
constexpr int kLongestBar = 20;

}  // namespace

bool ShowsProgress(options::ProgramArguments::Progress progress, bool quiet,
                   const platform::ErrorTerminal& terminal) {
  switch (progress) {
    case options::ProgramArguments::Progress::kOn:
      return true;
    case options::ProgramArguments::Progress::kOff:
      return false;
    case options::ProgramArguments::Progress::kAuto:
      break;
  }
  return terminal.error_is_terminal && !terminal.dumb &&
         (!terminal.output_is_terminal || quiet);
}

std::string ProgressText(std::size_t done, std::size_t total,
                         std::string_view current,
                         std::chrono::milliseconds elapsed, int width) {
  if (width < 1) return {};
  const std::string count = std::to_string(done) + "/" + std::to_string(total);
  const preview::BatchProgress batch{
      .done = done, .total = total, .current = {}, .elapsed = elapsed};
  const std::optional<std::chrono::milliseconds> left =
      preview::TimeLeft(batch);
  const std::string times = " " + preview::ClockText(elapsed) + " left " +
                            (left ? preview::ClockText(*left) : "-:--");
  // What is left beside the count and the times goes to the bar, then the
  // name; a narrow line keeps the count, then the times.
  int room = width - static_cast<int>(count.size() + times.size());
  if (room < 0) {
    return text::FitToCells(count + times, width);
  }
  // The 3 stands for the space and the two brackets. Halving the rest leaves the name at least as
  // many cells as the bar: room 23 gives a bar of 10 and leaves 10.
  const int bar = std::min(kLongestBar, std::max(0, (room - 3) / 2));
  std::string line = count;
  if (bar > 0) {
    // An empty batch counts as full, which also avoids dividing by zero. Otherwise it rounds down:
    // 3 of 8 on a bar of 20 fills 60 / 8 = 7 cells.
    const int filled =
        total == 0 ? bar
                   : static_cast<int>(std::min(done, total) *
                                      static_cast<std::size_t>(bar) / total);
    line += " [" + std::string(static_cast<std::size_t>(filled), '#') +
            std::string(static_cast<std::size_t>(bar - filled), '.') + "]";
    room -= bar + 3;
  }
  const std::string name = text::ShowableText(current);
  // One cell goes to the space, so a name appears only when it can have at least four.
  if (room > 4 && !name.empty()) {
    line += " " + text::FitToCells(name, room - 1);
  }
  return line + times;
}

ProgressLine::ProgressLine(std::ostream& err, std::function<int()> columns,
                           Clock now)
    : err_(err),
      target_(err.rdbuf()),
      erasing_(*this, target_),
      columns_(std::move(columns)),
      now_(std::move(now)),
      began_(now_()) {
  err_.rdbuf(&erasing_);
}

// The stream outlives this object, so it must get its own buffer back before erasing_ is
// destroyed.
ProgressLine::~ProgressLine() {
  Erase();
  err_.rdbuf(target_);
}

void ProgressLine::Starting(std::string_view path, std::size_t done,
                            std::size_t total) {
  current_ = path;
  done_ = done;
  total_ = total;
  MaybeDraw();
}

void ProgressLine::Finished(bool) {
  ++done_;
  MaybeDraw();
}

void ProgressLine::Ended() { Erase(); }

void ProgressLine::MaybeDraw() {
  const auto now = now_();
  // A skipped event is not queued; its counts show at the next event that draws. Before the first
  // draw drawn_at_ means nothing, hence the flag.
  if (drawn_once_ && now - drawn_at_ < kProgressInterval) return;
  drawn_once_ = true;
  drawn_at_ = now;
  const int columns = columns_();
  // Never into the last column, where a terminal may wrap.
  const int width = (columns > 0 ? columns : kDefaultColumns) - 1;
  const std::string line = ProgressText(
      done_, total_, current_,
      std::chrono::duration_cast<std::chrono::milliseconds>(now - began_),
      width);
  const std::size_t cells = static_cast<std::size_t>(text::CellWidth(line));
  // Spaces over what is left of a longer line before, never past the
  // width: a terminal made narrower would wrap them onto a row of their own.
  const std::size_t blank =
      std::min(shown_width_, static_cast<std::size_t>(std::max(width, 0)));
  std::string drawn = "\r" + line;
  if (blank > cells) drawn += std::string(blank - cells, ' ');
  // The cursor rests at the line's start, so whatever is written next begins there.
  drawn += "\r";
  target_->sputn(drawn.data(), static_cast<std::streamsize>(drawn.size()));
  target_->pubsync();
  // At least 1, since 0 would tell Erase that nothing is shown.
  shown_width_ = std::max<std::size_t>(cells, 1);
}

void ProgressLine::Erase() {
  if (shown_width_ == 0) return;
  const int columns = columns_();
  const std::size_t width =
      columns > 1
          ? std::min(shown_width_, static_cast<std::size_t>(columns - 1))
          : shown_width_;
  const std::string blank = "\r" + std::string(width, ' ') + "\r";
  shown_width_ = 0;
  target_->sputn(blank.data(), static_cast<std::streamsize>(blank.size()));
  target_->pubsync();
  // Drawn again at the next chance, not a tick later.
  drawn_once_ = false;
}

// This buffer sets up no put area, so every single character written comes through here.
ProgressLine::Erasing::int_type ProgressLine::Erasing::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) {
    return traits_type::not_eof(c);
  }
  line_.Erase();
  return target_->sputc(traits_type::to_char_type(c));
}

std::streamsize ProgressLine::Erasing::xsputn(const char* text,
                                              std::streamsize count) {
  line_.Erase();
  return target_->sputn(text, count);
}

// A flush alone writes no text, so it leaves the progress line standing.
int ProgressLine::Erasing::sync() { return target_->pubsync(); }

}  // namespace morvane::app
