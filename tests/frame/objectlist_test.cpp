#include <gtest/gtest.h>

#include "engine/frame/objectlist.h"

namespace {

TEST(ObjectList, KeepsOrderThroughRemovalAndFindsTheFirstEqualAddress) {
  int a = 0, b = 0, c = 0, absent = 0;
  pelm::ObjectList<int> list;
  list.Add(&a);
  list.Add(&b);
  list.Add(&c);
  list.Add(&b);
  EXPECT_EQ(list.IndexOf(&b), 1);
  EXPECT_TRUE(list.Remove(&b));
  ASSERT_EQ(list.Size(), 3u);
  EXPECT_EQ(list[0], &a);
  EXPECT_EQ(list[1], &c);
  EXPECT_EQ(list[2], &b);
  // An address never added removes nothing.
  EXPECT_FALSE(list.Remove(&absent));
  EXPECT_EQ(list.Size(), 3u);
  list.Clear();
  EXPECT_TRUE(list.Empty());
  EXPECT_EQ(list.IndexOf(&a), -1);
}

}  // namespace
