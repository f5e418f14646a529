// Signals between the files of a batch: the conversion run is where the
// program is between two files, with no key wait to notice a signal. And on
// the command line, signals after the last file's check: whenever one came,
// the run ends with its status.
#include <gtest/gtest.h>

#include <csignal>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.hpp"
#include "app/window_report.hpp"
#include "platform/signals.hpp"
#include "selector/dir_list.hpp"
#include "support/scripted_keys.hpp"
#include "support/temp_dir.hpp"
#include "support/test_bitmaps.hpp"
#include "text/console.hpp"
#include "text/io_status.hpp"

namespace morvane::app {
namespace {

using testing::AsText;
using testing::AsymmetricPicture;
using testing::MakeBitmap;
using testing::ReadFile;
using testing::TempDir;

// Counts the presentations of the screen.
class CountingDisplay : public text::Display {
 public:
  void Present(const text::TextScreen&) override { ++presents_; }
  int presents() const { return presents_; }

 private:
  int presents_ = 0;
};

class ConversionSignalsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::InstallSignalHandlers();
    platform::ResetSignalState();
    dir_.Write("pic.bmp", AsText(MakeBitmap(AsymmetricPicture())));
  }
  void TearDown() override {
    platform::ReleaseSuspendSignal();
    platform::ResetSignalState();
  }
  void Convert() {
    ConvertChosenFile(console_, 25, convert::SourceFile(dir_.Join("pic.bmp")));
  }

  TempDir dir_;
  text::IoStatus io_;
  testing::ScriptedKeys keys_;
  CountingDisplay display_;
  text::Console console_{text::kScreenMode25Rows, keys_, &display_, io_};
};

// Fault: an exit signal during a batch was noticed only at the selector's
// next key wait, after every marked file was converted. The next file's run
// now ends the program before it starts.
TEST_F(ConversionSignalsTest, AnExitSignalEndsTheProgramBeforeTheNextFile) {
  for (const int signal_number :
       {SIGINT, SIGTERM, SIGHUP, SIGUSR1, SIGALRM, SIGXCPU, SIGRTMIN}) {
    SCOPED_TRACE(signal_number);
    platform::ResetSignalState();
    std::raise(signal_number);
    try {
      Convert();
      ADD_FAILURE() << "the file was converted despite the signal";
    } catch (const platform::ExitRequested& exit) {
      EXPECT_EQ(exit.exit_status(), 128 + signal_number);
    }
    EXPECT_EQ(console_.Screen().RowText(21), std::string(80, ' '));
    EXPECT_EQ(dir_.Names(), std::vector<std::string>{"pic.bmp"});
  }
}

// Fault: Ctrl+Z during a batch was taken only at the selector's next key
// wait. The run now presents the screen first, which is where the terminal
// takes a pending suspend; without one it presents nothing.
TEST_F(ConversionSignalsTest, APendingSuspendIsTakenBeforeTheNextFile) {
  Convert();
  EXPECT_EQ(display_.presents(), 0);
  platform::CatchSuspendSignal();
  std::raise(SIGTSTP);
  Convert();
  EXPECT_EQ(display_.presents(), 1);
  EXPECT_EQ(dir_.Names(), (std::vector<std::string>{"pic.bmp", "pic.scr"}));
}

// Standard output that raises a real signal at one stage of the report: when
// `text` has been written, or at the first flush when `text` is empty.
class SignalingOutput : public std::stringbuf {
 public:
  SignalingOutput(std::string text, int signal_number)
      : text_(std::move(text)), signal_number_(signal_number) {}

 protected:
  std::streamsize xsputn(const char* bytes, std::streamsize count) override {
    const std::streamsize put = std::stringbuf::xsputn(bytes, count);
    if (!text_.empty() && str().find(text_) != std::string::npos) Raise();
    return put;
  }
  int sync() override {
    if (text_.empty()) Raise();
    return std::stringbuf::sync();
  }

 private:
  void Raise() {
    if (!raised_) std::raise(signal_number_);
    raised_ = true;
  }

  std::string text_;
  int signal_number_;
  bool raised_ = false;
};

// Fault: an exit signal was noticed only before a file's renames and before
// the next file, so one that came during the last file's renames, its
// directory's flush or the final report was lost, and the run ended with
// status 0. The status is now 128 + the signal whenever it came; a signal
// before the renames keeps the old files, a later one the new set.
TEST(CommandLineSignalsTest, AnExitSignalAtAnyStageGivesItsStatus) {
  const struct {
    const char* stage;
    std::string text;  // what is written when the signal comes; "": the flush
    int signal_number;
    bool converted;
  } kStages[] = {
      {"the Saving line, before the renames", "Saving : ", SIGTERM, false},
      {"the completed line, after the renames", "Succesfully completed.",
       SIGTERM, true},
      {"the final flush", "", SIGTERM, true},
      {"the final flush, the reader gone", "", SIGPIPE, true},
      {"the final flush, Ctrl+C", "", SIGINT, true},
  };
  const std::string bitmap = AsText(MakeBitmap(AsymmetricPicture()));
  for (const auto& stage : kStages) {
    SCOPED_TRACE(stage.stage);
    platform::InstallSignalHandlers();
    platform::ResetSignalState();
    TempDir dir;
    dir.Write("pic.bmp", bitmap);
    dir.Write("pic.scr", "old screen");
    SignalingOutput output(stage.text, stage.signal_number);
    std::ostream out(&output);
    std::ostringstream err;
    const std::vector<std::string> args = {"--tap", dir.Join("pic.bmp")};
    try {
      const int status = RunCommandLine(ParseArguments(args), out, err);
      ADD_FAILURE() << "the run ended with status " << status;
    } catch (const platform::ExitRequested& exit) {
      EXPECT_EQ(exit.exit_status(), 128 + stage.signal_number);
    }
    platform::ResetSignalState();
    EXPECT_EQ(err.str(), "");
    const std::vector<std::string> names =
        stage.converted
            ? std::vector<std::string>{"pic.bmp", "pic.scr", "pic.tap"}
            : std::vector<std::string>{"pic.bmp", "pic.scr"};
    EXPECT_EQ(dir.Names(), names);
    EXPECT_EQ(ReadFile(dir.Join("pic.scr")) != "old screen", stage.converted);
  }
}

}  // namespace
}  // namespace morvane::app
