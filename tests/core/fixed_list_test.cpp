#include "core/fixed_list.h"

#include <gtest/gtest.h>

namespace {

struct Record {
  int32_t key;
  char name[8];
};

TEST(FixedListTest, PushStopsAtCapacityAndLeavesTheListAsItWas) {
  FixedList<Record, 3> list;
  EXPECT_TRUE(list.empty());
  for (int32_t i = 0; i < 3; ++i) {
    Record* stored = list.push({i * 10, "r"});
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored, &list[i]);  // the caller fills the stored copy in place
  }
  EXPECT_TRUE(list.full());
  EXPECT_EQ(list.push({99, "full"}), nullptr);
  ASSERT_EQ(list.size(), 3);
  int32_t sum = 0;
  for (const Record& r : list) sum += r.key;
  EXPECT_EQ(sum, 30);
  EXPECT_EQ(list.back().key, 20);
}

TEST(FixedListTest, PopClearAndContains) {
  FixedList<int32_t, 2> list;
  list.pop();  // empty stays empty
  EXPECT_EQ(list.size(), 0);
  list.push(5);
  list.push(6);
  EXPECT_TRUE(list.contains(1));
  EXPECT_FALSE(list.contains(2));
  EXPECT_FALSE(list.contains(-1));
  list.pop();
  EXPECT_FALSE(list.contains(1));
  ASSERT_NE(list.push(7), nullptr);  // the freed place is used again
  EXPECT_EQ(list[1], 7);
  list.clear();
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(*list.push(), 0);  // a push without a value stores a zeroed one
}

}  // namespace
