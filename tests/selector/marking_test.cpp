/*
 * Checks how marks on a directory list change under toggling, marking all files, inverting and
 * clearing, and how a search finds the next mark. The tests apply operations to one fixed list of
 * eight entries and compare a string with one character per entry against the expected pattern.
 * The helper that builds this string also recounts the marks, so a pattern check doubles as a
 * check of the stored count.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "selector/dir_list.hpp"
#include "support/known_list.hpp"

namespace morvane::selector {
namespace {

KnownEntry Entry(std::string name, bool directory) {
  return {std::move(name), directory,
          platform::EntryFacts{directory ? 0 : 6206, 0}};
}

// A directory with 3 sub-directories ("..", OLD, NEW) and 5 files.
DirList ThreeDirsFiveFiles() {
  // Positions count from 1, so the directories sit at 1 to 3 and the files at 4 to 8. The
  // positions and patterns in the tests below depend on this order.
  return KnownList({Entry("..", true), Entry("OLD", true), Entry("NEW", true),
                    Entry("A.BMP", false), Entry("B.BMP", false),
                    Entry("C.BMP", false), Entry("D.BMP", false),
                    Entry("E.BMP", false)});
}

// The marks as x and ., checked against the count the list keeps: the two
// must agree after every operation.
std::string Marks(const DirList& list) {
  std::string marks;
  std::size_t marked = 0;
  // The character at index i stands for position i + 1, so a mark on position 5 alone gives
  // "....x...".
  for (std::size_t position = 1; position <= list.EntryCount(); ++position) {
    const bool is_marked = list.At(position).IsMarked();
    marks += is_marked ? 'x' : '.';
    marked += is_marked ? 1 : 0;
  }
  EXPECT_EQ(list.MarkedCount(), marked) << marks;
  return marks;
}

TEST(MarkingTest, ToggleMarkFlipsAFileAndCountsIt) {
  DirList list = ThreeDirsFiveFiles();
  list.ToggleMark(5);
  EXPECT_EQ(Marks(list), "....x...");
  EXPECT_EQ(list.MarkedCount(), 1u);
  list.ToggleMark(8);
  EXPECT_EQ(Marks(list), "....x..x");
  EXPECT_EQ(list.MarkedCount(), 2u);
  list.ToggleMark(5);
  EXPECT_EQ(Marks(list), ".......x");
  EXPECT_EQ(list.MarkedCount(), 1u);
}

TEST(MarkingTest, ToggleMarkLeavesDirectoriesAndMissingEntriesAlone) {
  DirList list = ThreeDirsFiveFiles();
  // Positions 1 to 3 are directories; 0 and 9 lie just outside the valid range of 1 to 8.
  for (std::size_t position : {1u, 2u, 3u, 0u, 9u}) list.ToggleMark(position);
  EXPECT_EQ(Marks(list), "........");
  EXPECT_EQ(list.MarkedCount(), 0u);

  DirList empty = KnownList({});
  empty.ToggleMark(1);
  EXPECT_EQ(empty.MarkedCount(), 0u);
}

TEST(MarkingTest, PlusStarAndMinusWithDirectoriesPresent) {
  DirList list = ThreeDirsFiveFiles();
  list.MarkAllFiles();
  EXPECT_EQ(Marks(list), "...xxxxx");
  EXPECT_EQ(list.MarkedCount(), 5u);
  list.InvertMarks();
  EXPECT_EQ(Marks(list), "........");
  EXPECT_EQ(list.MarkedCount(), 0u);
  list.InvertMarks();
  EXPECT_EQ(Marks(list), "...xxxxx");
  EXPECT_EQ(list.MarkedCount(), 5u);
  list.ClearMarks();
  EXPECT_EQ(Marks(list), "........");
  EXPECT_EQ(list.MarkedCount(), 0u);
}

TEST(MarkingTest, InvertAndMarkAllStartFromPartialMarks) {
  DirList list = ThreeDirsFiveFiles();
  list.ToggleMark(4);
  list.ToggleMark(6);
  ASSERT_EQ(Marks(list), "...x.x..");
  // Of the files at 4 to 8, marks on 4 and 6 turn into marks on 5, 7 and 8, so the count goes from
  // 2 to 3.
  list.InvertMarks();
  EXPECT_EQ(Marks(list), "....x.xx");
  EXPECT_EQ(list.MarkedCount(), 3u);
  list.MarkAllFiles();
  EXPECT_EQ(Marks(list), "...xxxxx");
  EXPECT_EQ(list.MarkedCount(), 5u);
}

// Every operation in turn from every reachable state of a small list: the
// count always equals the marks, and directories are never marked.
TEST(MarkingTest, TheCountFollowsEveryOperationInAnyOrder) {
  enum Operation {
    kToggleFirstFile,
    kToggleLast,
    kToggleDir,
    kAll,
    kInvert,
    kClear
  };
  const Operation operations[] = {
      kToggleFirstFile, kToggleLast, kToggleDir, kAll, kInvert, kClear};
  // Every sequence of three operations.
  for (Operation a : operations) {
    for (Operation b : operations) {
      for (Operation c : operations) {
        // A fresh list keeps the 6 * 6 * 6 = 216 sequences independent of each other.
        DirList list = ThreeDirsFiveFiles();
        for (Operation operation : {a, b, c}) {
          switch (operation) {
            case kToggleFirstFile:
              list.ToggleMark(4);
              break;
            case kToggleLast:
              list.ToggleMark(8);
              break;
            case kToggleDir:
              list.ToggleMark(2);
              break;
            case kAll:
              list.MarkAllFiles();
              break;
            case kInvert:
              list.InvertMarks();
              break;
            case kClear:
              list.ClearMarks();
              break;
          }
          // Checking after each step, not just at the end, catches a wrong count even if a later
          // clear would reset it.
          const std::string marks = Marks(list);
          EXPECT_EQ(marks.substr(0, 3), "...") << a << b << c;
        }
      }
    }
  }
}

TEST(MarkingTest, FindMarkedWalksFromAPositionToTheEnd) {
  DirList list = ThreeDirsFiveFiles();
  EXPECT_EQ(list.FindMarked(1), std::nullopt);
  list.ToggleMark(5);
  list.ToggleMark(7);
  EXPECT_EQ(list.FindMarked(1), 5u);
  EXPECT_EQ(list.FindMarked(5), 5u);
  // The search includes its starting position, so a caller must start one past a hit to reach the
  // next: from 5 it gives 5 again, from 6 it gives 7.
  EXPECT_EQ(list.FindMarked(6), 7u);
  EXPECT_EQ(list.FindMarked(8), std::nullopt);
  EXPECT_EQ(list.FindMarked(100), std::nullopt);
}

}  // namespace
}  // namespace morvane::selector
