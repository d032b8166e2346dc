// The row array with a hole, against a plain vector under the edits the list makes: rows
// removed and filed again near and far from the last edit, appends, lookups by binary search.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "plugins/list/GapVector.h"

namespace {

void ExpectSame(const GapVector<int>& rows, const std::vector<int>& expected, int step) {
  ASSERT_EQ(rows.size(), expected.size()) << "step " << step;
  EXPECT_TRUE(std::equal(rows.begin(), rows.end(), expected.begin(), expected.end())) << "step " << step;
}

TEST(GapVector, EditsAnywhereKeepTheRowsOfAPlainVector) {
  std::mt19937 random(43);
  GapVector<int> rows;
  std::vector<int> expected;
  for (int i = 0; i < 200; ++i) {
    rows.push_back(i * 2);
    expected.push_back(i * 2);
  }
  for (int step = 0; step < 5000; ++step) {
    const int what = static_cast<int>(random() % 10);
    if (what < 4 && !expected.empty()) {
      // A row leaves and comes back at another time, as a changed event is filed again.
      const size_t from = random() % expected.size();
      const int moved = expected[from] + static_cast<int>(random() % 41) - 20;
      rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(from));
      expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(from));
      const auto at = std::upper_bound(rows.begin(), rows.end(), moved);
      EXPECT_EQ(at - rows.begin(), std::upper_bound(expected.begin(), expected.end(), moved) - expected.begin());
      expected.insert(expected.begin() + (at - rows.begin()), moved);
      rows.insert(at, moved);
    } else if (what < 6 && !expected.empty()) {
      const size_t from = random() % expected.size();
      const auto next = rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(from));
      expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(from));
      if (from < expected.size()) {
        EXPECT_EQ(*next, expected[from]);
      }
    } else if (what < 9) {
      const int value = expected.empty() ? 0 : expected.back() + 1;
      rows.push_back(value);
      expected.push_back(value);
    } else if (step % 700 == 0) {
      rows.clear();
      expected.clear();
    } else if (!expected.empty()) {
      const size_t at = random() % expected.size();
      EXPECT_EQ(rows[at], expected[at]);
      EXPECT_EQ(std::find(rows.begin(), rows.end(), expected[at]) - rows.begin(),
                std::find(expected.begin(), expected.end(), expected[at]) - expected.begin());
    }
    ExpectSame(rows, expected, step);
    if (HasFailure()) return;
  }
}

}  // namespace
