#pragma once
// Draws fixed in advance for the rules that take random numbers: each call
// returns the next value and records the bounds it was asked for.

#include <gtest/gtest.h>

#include <deque>
#include <utility>
#include <vector>

#include "war/waves/wave_table.h"

namespace wartest {

class ScriptedDraws {
 public:
  explicit ScriptedDraws(std::vector<int> values = {}) : values_(values.begin(), values.end()) {}
  void Push(int v) { values_.push_back(v); }
  /// The draw function; a missing or out-of-bounds value fails the test.
  war::IntDraw Fn() {
    return [this](int lo, int hi) {
      asked_.emplace_back(lo, hi);
      if (values_.empty()) {
        ADD_FAILURE() << "no scripted draw left for [" << lo << ", " << hi << ")";
        return lo;
      }
      const int v = values_.front();
      values_.pop_front();
      EXPECT_GE(v, lo) << "draw " << asked_.size() << " below its bounds";
      EXPECT_LT(v, hi) << "draw " << asked_.size() << " above its bounds";
      return v;
    };
  }
  const std::vector<std::pair<int, int>>& Asked() const { return asked_; }
  std::size_t Left() const { return values_.size(); }

 private:
  std::deque<int> values_;
  std::vector<std::pair<int, int>> asked_;
};

}  // namespace wartest
