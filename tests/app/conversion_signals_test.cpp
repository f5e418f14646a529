// Signals between the files of a batch: the conversion run is where the
// program is between two files, with no key wait to notice a signal.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "app/file_conversion.hpp"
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
    ConvertChosenFile(console_, 25, SourceFile(dir_.Join("pic.bmp")));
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

}  // namespace
}  // namespace morvane::app
