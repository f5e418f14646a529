#include "selector/marked_queue.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "selector/dir_list.hpp"
#include "support/known_list.hpp"
#include "support/temp_dir.hpp"

namespace morvane::selector {
namespace {

namespace fs = std::filesystem;

// An entry of the list, and whether the selector marked it.
struct Listed {
  KnownEntry entry;
  bool marked = false;
};

Listed File(std::string name, bool marked = false) {
  return {{std::move(name), false, platform::EntryFacts{6206, 0}}, marked};
}

Listed Directory(std::string name) {
  return {{std::move(name), true, platform::EntryFacts{}}, false};
}

// A built list of the given entries, marked as the selector marks them.
SelectorState StateWith(std::initializer_list<Listed> listed) {
  std::vector<KnownEntry> entries;
  for (const Listed& item : listed) entries.push_back(item.entry);
  SelectorState state;
  state.list = KnownList(entries);
  std::size_t position = 0;
  for (const Listed& item : listed) {
    ++position;
    if (item.marked) state.list.ToggleMark(position);
  }
  return state;
}

class MarkedQueueTest : public ::testing::Test {
 protected:
  // A chosen file is handed out as its entry's name; the conversion makes
  // its paths in the current directory from it (app/source_file_test.cpp).
  static void ExpectChosen(const std::string& chosen,
                           const std::string& entry_name) {
    EXPECT_EQ(chosen, entry_name);
  }
  static void ExpectNothing(const std::string& chosen) {
    ExpectChosen(chosen, "");
  }
  // `name`.bmp is handed out as a queue of one, counted as the one chosen
  // file, and nothing comes after it.
  static void ExpectOnlyFileHandedOut(SelectorState& state,
                                      const std::string& name) {
    std::string chosen;
    EXPECT_EQ(HandOutFirstChosenFile(state, chosen), 1u);
    ExpectChosen(chosen, name + ".bmp");
    EXPECT_EQ(ChosenCount(state), 1u);
    EXPECT_EQ(state.handed_out_count, 1u);
    EXPECT_EQ(state.queue_position, std::nullopt);

    EXPECT_FALSE(NextMarkedFile(state, chosen));
    ExpectNothing(chosen);
    EXPECT_EQ(state.handed_out_count, 1u);
  }

 private:
  testing::TempDir dir_;
  testing::CurrentDirectory scope_{dir_.path()};
};

// A, C and E marked, the bar on D: A, C, E in order; B and D never.
TEST_F(MarkedQueueTest, HandsOutTheMarkedFilesInListOrder) {
  SelectorState state =
      StateWith({File("A.BMP", true), File("B.BMP"), File("C.BMP", true),
                 File("D.BMP"), File("E.BMP", true)});
  state.cursor_index = 4;
  std::string chosen;

  EXPECT_EQ(HandOutFirstChosenFile(state, chosen), 3u);
  ExpectChosen(chosen, "A.BMP");
  EXPECT_EQ(ChosenCount(state), 3u);
  EXPECT_EQ(state.handed_out_count, 1u);
  EXPECT_EQ(state.queue_position, 1u);

  EXPECT_TRUE(NextMarkedFile(state, chosen));
  ExpectChosen(chosen, "C.BMP");
  EXPECT_EQ(state.handed_out_count, 2u);
  EXPECT_EQ(state.queue_position, 3u);

  EXPECT_TRUE(NextMarkedFile(state, chosen));
  ExpectChosen(chosen, "E.BMP");
  EXPECT_EQ(state.handed_out_count, 3u);
  EXPECT_EQ(state.queue_position, std::nullopt);

  for (int call = 0; call < 2; ++call) {
    EXPECT_FALSE(NextMarkedFile(state, chosen));
    ExpectNothing(chosen);
    EXPECT_EQ(state.handed_out_count, 3u);
    EXPECT_EQ(state.queue_position, std::nullopt);
  }
  // The queue reads the marks and never changes them.
  EXPECT_TRUE(state.list.At(1).IsMarked());
  EXPECT_FALSE(state.list.At(4).IsMarked());
  EXPECT_EQ(state.list.MarkedCount(), 3u);
}

TEST_F(MarkedQueueTest, WithoutMarksTheFileUnderTheBarIsTheOnlyOne) {
  SelectorState state =
      StateWith({Directory(".."), File("one.bmp"), File("two.bmp")});
  state.cursor_index = 3;
  ExpectOnlyFileHandedOut(state, "two");
}

TEST_F(MarkedQueueTest, ExactlyOneMarkIsHandedOutWithTheQueueEmpty) {
  SelectorState state =
      StateWith({File("one.bmp"), File("two.bmp", true), File("three.bmp")});
  state.cursor_index = 3;  // the bar elsewhere does not matter
  ExpectOnlyFileHandedOut(state, "two");
}

TEST_F(MarkedQueueTest, TheLastTwoEntriesStopAtTheEndOfTheList) {
  SelectorState state = StateWith({Directory(".."), File("a.bmp"),
                                   File("b.bmp", true), File("c.bmp", true)});
  std::string chosen;

  EXPECT_EQ(HandOutFirstChosenFile(state, chosen), 2u);
  ExpectChosen(chosen, "b.bmp");
  EXPECT_EQ(state.queue_position, 3u);

  EXPECT_TRUE(NextMarkedFile(state, chosen));
  ExpectChosen(chosen, "c.bmp");
  EXPECT_EQ(state.handed_out_count, 2u);
  EXPECT_EQ(state.queue_position, std::nullopt);

  EXPECT_FALSE(NextMarkedFile(state, chosen));
  ExpectNothing(chosen);
}

// In the root the names are handed out as anywhere else; the conversion
// names such a file "//x.bmp", which names it just as well.
TEST_F(MarkedQueueTest, AFileInTheRootIsHandedOutByItsName) {
  testing::CurrentDirectory root("/");
  SelectorState state = StateWith({File("x.bmp", true), File("y.BMP", true)});
  std::string chosen;

  HandOutFirstChosenFile(state, chosen);
  ExpectChosen(chosen, "x.bmp");
  NextMarkedFile(state, chosen);
  ExpectChosen(chosen, "y.BMP");
}

// Names come from the entry byte for byte: case, several dots, no dot,
// bytes that are no UTF-8, "\" and ":" (ordinary in POSIX names), and a
// name far beyond 255 characters, none of it cut. (How the conversion
// splits them: app/source_file_test.cpp.)
TEST_F(MarkedQueueTest, NamesAreKeptWholeAndByteForByte) {
  const std::string long_name = std::string(300, 'n') + ".bmp";
  struct Case {
    std::string entry_name;
    std::string name;
    std::string ext;
  };
  const Case cases[] = {
      {"logo.bmp", "logo", ".bmp"},
      {"Mixed.Case.Bmp", "Mixed.Case", ".Bmp"},
      {"README", "README", ""},
      {"back\\slash:colon.bmp", "back\\slash:colon", ".bmp"},
      {"bad\xFF\xFE\x0A\x1B.bmp", "bad\xFF\xFE\x0A\x1B", ".bmp"},
      {long_name, std::string(300, 'n'), ".bmp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SelectorState state = StateWith({File("first.bmp"), File(c.entry_name)});
    state.cursor_index = 2;
    std::string chosen;
    HandOutFirstChosenFile(state, chosen);
    ExpectChosen(chosen, c.entry_name);
  }
}

// The queue never walks past the list's end, even when the marks that
// followed the last hand-out are gone by the next one.
TEST_F(MarkedQueueTest, MarksGoneSinceTheChoiceEndTheQueue) {
  SelectorState state =
      StateWith({File("a.bmp", true), File("b.bmp"), File("c.bmp", true)});
  std::string chosen;
  EXPECT_EQ(HandOutFirstChosenFile(state, chosen), 2u);
  ExpectChosen(chosen, "a.bmp");
  ASSERT_EQ(state.queue_position, 1u);

  state.list.ToggleMark(3);
  EXPECT_FALSE(NextMarkedFile(state, chosen));
  ExpectNothing(chosen);
  EXPECT_EQ(state.queue_position, std::nullopt);
}

// No entry under the bar and nothing marked: nothing is chosen.
TEST_F(MarkedQueueTest, NoEntryUnderTheBarChoosesNothing) {
  SelectorState state = StateWith({File("a.bmp")});
  state.cursor_index = 2;
  std::string chosen = "y.z";
  EXPECT_EQ(HandOutFirstChosenFile(state, chosen), 0u);
  ExpectNothing(chosen);
  EXPECT_EQ(ChosenCount(state), 0u);
  EXPECT_FALSE(NextMarkedFile(state, chosen));
}

}  // namespace
}  // namespace morvane::selector
