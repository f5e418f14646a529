#include "selector/marking.hpp"

#include <gtest/gtest.h>

#include <string>

namespace morvane::selector {
namespace {

DirEntry Entry(std::string name, bool directory) {
  DirEntry entry;
  entry.name = std::move(name);
  entry.size_or_type =
      directory ? std::string(kSubDirLabel) : std::string("      6206");
  entry.date = "  3.4 2000";
  entry.time = "  9.05";
  return entry;
}

// A directory with 3 sub-directories ("..", OLD, NEW) and 5 files.
SelectorState ThreeDirsFiveFiles() {
  SelectorState state;
  state.list.entries = {Entry("..", true),     Entry("OLD", true),
                        Entry("NEW", true),    Entry("A.BMP", false),
                        Entry("B.BMP", false), Entry("C.BMP", false),
                        Entry("D.BMP", false), Entry("E.BMP", false)};
  state.list.entries[0].size_or_type = std::string(kUpDirLabel);
  state.list.built = true;
  return state;
}

std::string Marks(const SelectorState& state) {
  std::string marks;
  for (const DirEntry& entry : state.list.entries) {
    marks += entry.marked ? 'x' : '.';
  }
  return marks;
}

TEST(MarkingTest, ToggleMarkFlipsAFileAndCountsIt) {
  SelectorState state = ThreeDirsFiveFiles();
  state.cursor_index = 5;
  ToggleMark(state);
  EXPECT_EQ(Marks(state), "....x...");
  EXPECT_EQ(state.marked_count, 1u);
  state.cursor_index = 8;
  ToggleMark(state);
  EXPECT_EQ(Marks(state), "....x..x");
  EXPECT_EQ(state.marked_count, 2u);
  state.cursor_index = 5;
  ToggleMark(state);
  EXPECT_EQ(Marks(state), ".......x");
  EXPECT_EQ(state.marked_count, 1u);
}

TEST(MarkingTest, ToggleMarkLeavesDirectoriesAndMissingEntriesAlone) {
  SelectorState state = ThreeDirsFiveFiles();
  for (std::size_t position : {1u, 2u, 3u, 0u, 9u}) {
    state.cursor_index = position;
    ToggleMark(state);
  }
  EXPECT_EQ(Marks(state), "........");
  EXPECT_EQ(state.marked_count, 0u);

  SelectorState empty;
  empty.list.built = true;
  ToggleMark(empty);
  EXPECT_EQ(empty.marked_count, 0u);
}

TEST(MarkingTest, PlusStarAndMinusWithDirectoriesPresent) {
  SelectorState state = ThreeDirsFiveFiles();
  MarkAllFiles(state);
  EXPECT_EQ(Marks(state), "...xxxxx");
  EXPECT_EQ(state.marked_count, 5u);
  InvertMarks(state);
  EXPECT_EQ(Marks(state), "........");
  EXPECT_EQ(state.marked_count, 0u);
  InvertMarks(state);
  EXPECT_EQ(Marks(state), "...xxxxx");
  EXPECT_EQ(state.marked_count, 5u);
  ClearMarks(state);
  EXPECT_EQ(Marks(state), "........");
  EXPECT_EQ(state.marked_count, 0u);
}

TEST(MarkingTest, InvertAndMarkAllStartFromPartialMarks) {
  SelectorState state = ThreeDirsFiveFiles();
  state.cursor_index = 4;
  ToggleMark(state);
  state.cursor_index = 6;
  ToggleMark(state);
  ASSERT_EQ(Marks(state), "...x.x..");
  InvertMarks(state);
  EXPECT_EQ(Marks(state), "....x.xx");
  EXPECT_EQ(state.marked_count, 3u);
  MarkAllFiles(state);
  EXPECT_EQ(Marks(state), "...xxxxx");
  EXPECT_EQ(state.marked_count, 5u);
}

}  // namespace
}  // namespace morvane::selector
