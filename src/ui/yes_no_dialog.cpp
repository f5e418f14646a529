/*
 * Asks a yes-or-no question in a framed box and returns the answer as a bool. AskYesNo builds a
 * dialog for a single call; its constructor fixes the width, and Run draws the frame and texts
 * once, then redraws just the buttons after each key. Positions count from the corner of the text
 * window that DrawBox sets, so DrawBox must run before any other drawing. selection_ both picks
 * the highlighted button and becomes the result.
 */
#include "ui/yes_no_dialog.hpp"

#include <algorithm>
#include <cstddef>

#include "text/io_status.hpp"
#include "text/pc_colours.hpp"
#include "text/utf8.hpp"
#include "ui/key_codes.hpp"

namespace morvane::ui {
namespace {

constexpr int kBoxTop = 9;
constexpr int kBoxRows = 7;
constexpr int kMinTextWidth = 12;
constexpr int kScreenWidthForCentring = 76;
// Counted from 1 inside the window: with the window's top at 9, this is screen row 13.
constexpr int kButtonRow = 5;

constexpr int kFrameForeground = text::kWhite;
constexpr int kFrameBackground = text::kLightGrey;
constexpr int kButtonForeground = text::kBlack;
// The console keeps three bits of a background, so 11 shows as cyan (3).
constexpr int kSelectedBackground = text::kLightCyan;
// The same as the frame's background, so the unselected button blends into the box.
constexpr int kOtherBackground = text::kLightGrey;

constexpr char32_t kTopLeft = U'\u2554';      // ╔
constexpr char32_t kHorizontal = U'\u2550';   // ═
constexpr char32_t kTopRight = U'\u2557';     // ╗
constexpr char32_t kVertical = U'\u2551';     // ║
constexpr char32_t kBottomLeft = U'\u255A';   // ╚
constexpr char32_t kBottomRight = U'\u255D';  // ╝

class YesNoDialog {
 public:
  YesNoDialog(text::Console& console, std::string_view title,
              std::string_view question)
      : console_(console),
        title_(title),
        question_(question),
        text_width_(std::max({text::CharacterCount(title),
                              text::CharacterCount(question), kMinTextWidth})) {
  }

  bool Run() {
    console_.HideCursor();
    selection_ = false;
    DrawBox();
    DrawYesNoButtons();
    for (bool done = false; !done;) {
      switch (WaitKey(console_)) {
        case kKeyEnter:
        case kKeySpace:
          done = true;
          break;
        case kKeyEsc:
          selection_ = false;
          done = true;
          break;
        case kKeyLeft:
        case kKeyRight:
          selection_ = !selection_;
          break;
        default:
          break;
      }
      // Also runs after the closing key: if Esc is pressed while Yes is highlighted, the highlight
      // moves to No, so the box left on the screen agrees with the answer.
      DrawYesNoButtons();
    }
    console_.SetBackground(text::kBlack);
    console_.SetForeground(text::kLightGrey);
    return selection_;
  }

 private:
  void Write(char32_t ch) {
    console_.WriteChar(ch);
    text::CheckIo(console_.Io());
  }
  void Write(std::string_view text) {
    console_.WriteText(text);
    text::CheckIo(console_.Io());
  }
  void WriteRepeated(char32_t ch, int count) {
    for (int i = 0; i < count; ++i) Write(ch);
  }

  void DrawBox() {
    const int inner = text_width_ + 3;
    // For 20 characters the window spans columns 28 to 52: 25 cells, two for the border and 23 for
    // inner. At 74 characters left is 1, the first column; at 75 it would be 0.
    const int left = (kScreenWidthForCentring - text_width_) / 2;
    // One row more than the box, so that the bottom border's last character
    // moves the cursor down without scrolling the box.
    console_.SetTextWindow(left, kBoxTop, left + text_width_ + 4,
                           kBoxTop + kBoxRows);
    console_.SetForeground(kFrameForeground);
    console_.SetBackground(kFrameBackground);

    // The top border fills the window's width, so the cursor wraps to row 2.
    Write(kTopLeft);
    WriteRepeated(kHorizontal, inner);
    Write(kTopRight);
    for (int row = 2; row <= kBoxRows - 1; ++row) {
      console_.MoveCursor(1, row);
      Write(kVertical);
      WriteRepeated(U' ', inner);
      Write(kVertical);
    }
    // The last side row has left the cursor at the start of row 7.
    Write(kBottomLeft);
    WriteRepeated(kHorizontal, inner);
    Write(kBottomRight);

    WriteCentred(title_, 1);
    WriteCentred(question_, 3);
  }

  // Centres by characters, not bytes: with text_width_ 12, a text of 5 starts at column 6 of 17.
  // It writes in the colours in force, so it must run before the buttons change them.
  void WriteCentred(std::string_view text, int row) {
    console_.MoveCursor((text_width_ + 4 - text::CharacterCount(text)) / 2 + 1,
                        row);
    Write(text);
  }

  void DrawYesNoButtons() {
    console_.MoveCursor((text_width_ - 3) / 2, kButtonRow);
    console_.SetForeground(kButtonForeground);
    console_.SetBackground(selection_ ? kSelectedBackground : kOtherBackground);
    Write(" Yes ");
    console_.SetBackground(selection_ ? kOtherBackground : kSelectedBackground);
    Write(" No ");
  }

  text::Console& console_;
  // Views of the caller's text, which must stay valid until Run returns.
  std::string_view title_;
  std::string_view question_;
  int text_width_;
  bool selection_ = false;
};

}  // namespace

bool AskYesNo(text::Console& console, std::string_view title,
              std::string_view question) {
  return YesNoDialog(console, title, question).Run();
}

}  // namespace morvane::ui
