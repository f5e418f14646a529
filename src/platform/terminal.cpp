#include "platform/terminal.hpp"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <optional>
#include <stdexcept>

#include "platform/signals.hpp"
#include "platform/standard_streams.hpp"
#include "platform/terminal_frame.hpp"
#include "platform/terminal_keys.hpp"
#include "platform/terminal_session.hpp"
#include "text/console.hpp"

namespace morvane::platform {

// The rooms of the terminal, and what passes between them.
struct Terminal::State {
  explicit State(bool terminal_colours) : session(terminal_colours) {}
  TerminalSession session;
  std::optional<KeyInput> input;
  std::optional<FrameOutput> frame;
  std::deque<text::PcKey> keys;
  // Whether the terminal was last told to send the keypad's application
  // sequences: it is told before keys are first read after a start or a
  // suspend, whose endwin has told it the other way.
  bool keypad_sent = false;
  std::function<int()> idle_hook;
};

Terminal::Terminal(bool terminal_colours)
    : state_(std::make_unique<State>(terminal_colours)) {
  TerminalSession& session = state_->session;
  const Capabilities& found = session.Found();
  state_->input.emplace(STDIN_FILENO,
                        DescriptionBindings(session.Screen().KeyCapabilities()),
                        found.utf8);
  state_->frame.emplace(session.Screen(), found,
                        text::ScreenRows(session.ScreenMode()));
}

Terminal::~Terminal() { Close(); }

std::uint16_t Terminal::ScreenMode() const {
  return state_->session.ScreenMode();
}

int Terminal::Colours() const { return state_->session.Found().pc_colours; }

bool Terminal::Utf8() const { return state_->session.Found().utf8; }

void Terminal::HandleSessionEvents() {
  TerminalSession& session = state_->session;
  ThrowIfExitRequested();
  if (session.Closed()) return;
  if (TakeSuspend()) {
    session.Suspend();
    state_->keypad_sent = false;
    state_->frame->RedrawAll();
  }
  if (TakeResize()) {
    session.TakeNewSize();
    state_->frame->RedrawAll();
  }
}

bool Terminal::KeyReady() {
  State& state = *state_;
  if (state.session.Closed()) return false;
  if (!state.keypad_sent) {
    state.session.Screen().SendKeypadMode();
    state.session.Screen().Flush();
    state.keypad_sent = true;
  }
  state.input->Read();
  while (const auto key = state.input->NextKey()) state.keys.push_back(*key);
  if (state.frame->NoticeShown()) state.keys.clear();
  return !state.keys.empty();
}

text::PcKey Terminal::WaitForKey() {
  State& state = *state_;
  if (state.session.Closed()) {
    throw std::logic_error("the terminal is closed");
  }
  for (;;) {
    HandleSessionEvents();
    if (KeyReady()) {
      const text::PcKey key = state.keys.front();
      state.keys.pop_front();
      return key;
    }
    // A sequence begun waits only for the rest of its key delay; the idle
    // work waits until it is decoded.
    int idle_wait = -1;
    if (state.input->MillisecondsLeft() < 0 && state.idle_hook) {
      idle_wait = state.idle_hook();
      if (KeyReady()) continue;
    }
    // Looked at again: the idle work may have read the start of one. The
    // wait ends at the first of the key delay and the idle work's time, and
    // at once for a key.
    const int held = state.input->MillisecondsLeft();
    const int wait = held < 0        ? idle_wait
                     : idle_wait < 0 ? held
                                     : std::min(held, idle_wait);
    if (WaitForInputOrSignal(STDIN_FILENO, wait) == WaitResult::kHangUp) {
      // The terminal is gone; nobody is left to press a key.
      throw ExitRequested(SIGHUP);
    }
  }
}

void Terminal::Present(const text::TextScreen& screen) {
  if (state_->session.Closed()) return;
  state_->frame->Present(screen);
}

void Terminal::Ring(int bells) {
  if (state_->session.Closed()) return;
  for (int i = 0; i < bells; ++i) state_->session.Screen().Beep();
}

int Terminal::SideColumns() {
  if (state_->session.Closed()) return 0;
  return state_->frame->SideColumns();
}

int Terminal::SideRows() {
  if (state_->session.Closed()) return 0;
  return state_->frame->SideRows();
}

text::PreviewGlyphs Terminal::SideGlyphs() {
  return state_->session.Found().side_glyphs;
}

bool Terminal::SideColours() {
  return state_->session.Found().colour_form != ColourForm::kNone;
}

void Terminal::SetPicturePalette(const text::PicturePalette& palette) {
  state_->frame->SetPicturePalette(palette);
}

void Terminal::PresentSide(const text::TextScreen& side) {
  // A resize or a suspend that arrives meanwhile is left to WaitForKey,
  // which handles it and then calls the idle hook again to draw afresh.
  if (state_->session.Closed()) return;
  state_->frame->PresentSide(side);
}

void Terminal::SetIdleHook(std::function<int()> hook) {
  state_->idle_hook = std::move(hook);
}

void Terminal::ClearLeftScreen() {
  if (!state_->session.Closed()) return;
  WriteStandardOutput(state_->session.ClearLeftScreen());
}

void Terminal::Close() {
  if (state_->session.Closed()) return;
  state_->frame.reset();
  state_->session.Close();
}

}  // namespace morvane::platform
