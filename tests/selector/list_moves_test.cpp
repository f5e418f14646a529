#include "selector/list_moves.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morvane::selector {
namespace {

using MoveFunction = MoveOutcome (*)(std::size_t, std::size_t, ListView);

struct MoveCase {
  const char* label;
  MoveFunction move;
  std::size_t count;
  std::size_t list_rows;
  ListView before;
  ListView after;
  bool redraw;
};

// Each row: a move from a view, with the view and redraw flag it must give.
const MoveCase kMoveCases[] = {
    // Up: one step; the page follows when the bar leaves its top.
    {"up mid-page", MoveUp, 100, 16, {10, 5}, {9, 5}, true},
    {"up at page top scrolls", MoveUp, 100, 16, {20, 20}, {19, 19}, true},
    {"up on first entry", MoveUp, 100, 16, {1, 1}, {1, 1}, false},
    {"up single entry", MoveUp, 1, 16, {1, 1}, {1, 1}, false},
    // Down: one step; the page follows when the bar leaves its bottom.
    {"down mid-page", MoveDown, 100, 16, {10, 5}, {11, 5}, true},
    {"down at page bottom scrolls", MoveDown, 100, 16, {16, 1}, {17, 2}, true},
    {"down on last entry", MoveDown, 100, 16, {100, 85}, {100, 85}, false},
    {"down single entry", MoveDown, 1, 16, {1, 1}, {1, 1}, false},
    {"down short list", MoveDown, 5, 16, {4, 1}, {5, 1}, true},
    // Home always redraws.
    {"home from far", MoveFirst, 100, 16, {77, 70}, {1, 1}, true},
    {"home at first", MoveFirst, 100, 16, {1, 1}, {1, 1}, true},
    {"home single entry", MoveFirst, 1, 16, {1, 1}, {1, 1}, true},
    // End: the last page is full.
    {"end long list", MoveLast, 100, 16, {3, 1}, {100, 85}, true},
    {"end short list keeps top", MoveLast, 8, 16, {2, 1}, {8, 1}, true},
    {"end exactly one page", MoveLast, 16, 16, {1, 1}, {16, 1}, true},
    {"end one more than a page", MoveLast, 17, 16, {1, 1}, {17, 2}, true},
    {"end single entry", MoveLast, 1, 16, {1, 1}, {1, 1}, true},
    // PgUp: the old cursor entry ends on the page's last row.
    {"pgup from 40", MovePageUp, 100, 16, {40, 30}, {25, 25}, true},
    {"pgup from 16", MovePageUp, 100, 16, {16, 1}, {1, 1}, true},
    {"pgup from 15 goes first", MovePageUp, 100, 16, {15, 1}, {1, 1}, true},
    {"pgup from 1 goes first", MovePageUp, 100, 16, {1, 1}, {1, 1}, true},
    {"pgup from 100", MovePageUp, 100, 16, {100, 85}, {85, 85}, true},
    {"pgup single entry", MovePageUp, 1, 16, {1, 1}, {1, 1}, true},
    {"pgup 41 rows", MovePageUp, 200, 41, {90, 60}, {50, 50}, true},
    // PgDn: the old cursor entry heads the page; past the end, the last page.
    {"pgdn from 1", MovePageDown, 100, 16, {1, 1}, {16, 1}, true},
    {"pgdn from 16", MovePageDown, 100, 16, {16, 1}, {31, 16}, true},
    {"pgdn from 91", MovePageDown, 100, 16, {91, 76}, {100, 85}, true},
    {"pgdn exactly reaching end",
     MovePageDown,
     100,
     16,
     {85, 70},
     {100, 85},
     true},
    {"pgdn one before reaching end",
     MovePageDown,
     100,
     16,
     {84, 69},
     {99, 84},
     true},
    {"pgdn short list", MovePageDown, 8, 16, {3, 1}, {8, 1}, true},
    {"pgdn single entry", MovePageDown, 1, 16, {1, 1}, {1, 1}, true},
    {"pgdn 41 rows", MovePageDown, 200, 41, {10, 1}, {50, 10}, true},
    // An empty list keeps cursor and top at 1 whatever the move.
    {"up empty", MoveUp, 0, 16, {1, 1}, {1, 1}, false},
    {"down empty", MoveDown, 0, 16, {1, 1}, {1, 1}, false},
    {"end empty", MoveLast, 0, 16, {1, 1}, {1, 1}, true},
    {"pgdn empty", MovePageDown, 0, 16, {1, 1}, {1, 1}, true},
    {"pgup empty", MovePageUp, 0, 16, {1, 1}, {1, 1}, true},
};

TEST(ListMovesTest, EachMoveGivesItsViewAndRedraw) {
  for (const MoveCase& c : kMoveCases) {
    SCOPED_TRACE(c.label);
    const MoveOutcome outcome = c.move(c.count, c.list_rows, c.before);
    EXPECT_EQ(outcome.view.cursor_index, c.after.cursor_index);
    EXPECT_EQ(outcome.view.top_index, c.after.top_index);
    EXPECT_EQ(outcome.redraw, c.redraw);
  }
}

TEST(ListMovesTest, PageDownWalksTheListThenStopsOnTheLastPage) {
  ListView view;
  std::vector<ListView> seen;
  for (int press = 0; press < 8; ++press) {
    view = MovePageDown(100, 16, view).view;
    seen.push_back(view);
  }
  const std::vector<ListView> expected = {{16, 1},   {31, 16}, {46, 31},
                                          {61, 46},  {76, 61}, {91, 76},
                                          {100, 85}, {100, 85}};
  EXPECT_EQ(seen, expected);
}

bool KeepsInvariants(std::size_t count, std::size_t rows, ListView view) {
  if (count == 0) return view == ListView{};
  if (view.top_index < 1 || view.top_index > view.cursor_index) return false;
  if (view.cursor_index > view.top_index + rows - 1) return false;
  if (view.cursor_index > count) return false;
  if (count <= rows) return view.top_index == 1;
  return view.top_index + rows - 1 <= count;
}

// Every move from every valid view of a few list sizes ends in a valid view,
// so no sequence of keys can take the bar off the screen or leave a page
// half empty.
TEST(ListMovesTest, EveryMoveKeepsTheInvariants) {
  const MoveFunction moves[] = {MoveUp,   MoveDown,   MoveFirst,
                                MoveLast, MovePageUp, MovePageDown};
  for (std::size_t rows : {1u, 2u, 16u, 41u}) {
    for (std::size_t count : {0u, 1u, 2u, 15u, 16u, 17u, 40u, 100u}) {
      for (std::size_t top = 1; top <= std::max<std::size_t>(count, 1); ++top) {
        for (std::size_t cursor = top;
             cursor <= std::max<std::size_t>(count, 1) && cursor < top + rows;
             ++cursor) {
          const ListView before{cursor, top};
          if (!KeepsInvariants(count, rows, before)) continue;
          for (MoveFunction move : moves) {
            const ListView after = move(count, rows, before).view;
            ASSERT_TRUE(KeepsInvariants(count, rows, after))
                << "rows " << rows << " count " << count << " from " << cursor
                << "/" << top << " to " << after.cursor_index << "/"
                << after.top_index;
          }
        }
      }
    }
  }
}

TEST(ListMovesTest, KeepInViewRepairsViewsOutsideTheRules) {
  struct Case {
    std::size_t count, rows;
    ListView in, out;
  } const cases[] = {
      {0, 16, {5, 3}, {1, 1}},        // empty list
      {8, 16, {20, 4}, {8, 1}},       // cursor past a short list
      {100, 16, {50, 10}, {50, 35}},  // cursor below the page
      {100, 16, {50, 60}, {50, 50}},  // cursor above the page
      {100, 16, {99, 90}, {99, 85}},  // page not full at the end
      {100, 16, {0, 0}, {1, 1}},      // zero positions
  };
  for (const Case& c : cases) {
    const ListView out = KeepInView(c.count, c.rows, c.in);
    EXPECT_EQ(out, c.out) << c.in.cursor_index << "/" << c.in.top_index;
  }
}

}  // namespace
}  // namespace morvane::selector
