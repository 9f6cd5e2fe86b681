// The post bookkeeping the soldiers and the older knight share: which place
// is the first free one, and which frees reach a place at all.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "defence/soldier/post_orders.h"

namespace {

using defence::DefendPlacePtr;

/// A row of places: 'h' held, 'f' free, '-' no place.
std::vector<DefendPlacePtr> Row(const char* layout) {
  std::vector<DefendPlacePtr> out;
  for (const char* c = layout; *c; ++c) {
    if (*c == '-') {
      out.emplace_back();
      continue;
    }
    auto p = std::make_shared<defence::DefendPlace>();
    p->empty = *c == 'f';
    out.push_back(p);
  }
  return out;
}

TEST(PostOrders, TheFirstFreePlaceIsSoughtFromItsIndexPastMissingPlaces) {
  struct Case {
    const char* row;
    std::size_t from;
    int want;
  };
  const Case cases[] = {
      {"h-ff", 0, 2}, {"h-ff", 3, 3}, {"h-ff", 4, -1}, {"fhf", 1, 2},  // the knight never takes the wall's place 0
      {"hh", 0, -1},  {"", 0, -1},    {"--f", 0, 2},
  };
  for (const auto& c : cases)
    EXPECT_EQ(defence::FirstFreePlace(Row(c.row), c.from), c.want) << c.row << " from " << c.from;
}

TEST(PostOrders, OnlyAListedPlaceThatIsThereIsFreed) {
  struct Case {
    int index;
    const char* after;  ///< The row "hh-h" after the free.
  };
  const Case cases[] = {{0, "fh-h"}, {3, "hh-f"}, {2, "hh-h"}, {-1, "hh-h"}, {4, "hh-h"}};
  for (const auto& c : cases) {
    auto row = Row("hh-h");
    defence::FreeListedPlace(&row, c.index);
    for (std::size_t i = 0; i < row.size(); ++i)
      if (row[i]) {
        EXPECT_EQ(row[i]->empty, c.after[i] == 'f') << "index " << c.index << ", place " << i;
      }
  }
  defence::FreeListedPlace(nullptr, 0);  // a post without its manager has no list
}

}  // namespace
