// The draw-order lists, the depth sort of the transparent queue and the fade ramp, on the
// records alone.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/draw_queue.h"
#include "engine/mesh.h"
#include "engine/render.h"

namespace {

std::vector<int> Orders(const std::vector<pelm::OrderEntry>& list) {
  std::vector<int> out;
  for (const pelm::OrderEntry& e : list) out.push_back(e.order);
  return out;
}

TEST(DrawOrder, ListsKeepTheirSortAndOneEntryPerEntity) {
  pelm::Render render;
  pelm::Entity a, b, c, d;
  for (auto [e, order] : {std::pair{&a, 1}, {&b, 3}, {&c, 2}}) render.SetEntityOrder(e, order);
  EXPECT_EQ(Orders(render.PreDrawList), (std::vector<int>{3, 2, 1}));
  for (auto [e, order] : {std::pair{&a, -1}, {&b, -3}, {&c, -2}}) render.SetEntityOrder(e, order);
  EXPECT_TRUE(render.PreDrawList.empty());
  EXPECT_EQ(Orders(render.PostDrawList), (std::vector<int>{-3, -2, -1}));
  // Equal orders keep the order they came in.
  render.SetEntityOrder(&d, -2);
  EXPECT_EQ(render.PostDrawList[2].entity, &d);
  render.SetEntityOrder(&a, 5);
  render.SetEntityOrder(&a, 3);
  ASSERT_EQ(render.PreDrawList.size(), 1u);
  EXPECT_EQ(render.PreDrawList[0].order, 3);
  render.SetEntityOrder(&a, 0);
  EXPECT_TRUE(render.PreDrawList.empty());
  render.ForgetEntity(&d);
  EXPECT_EQ(render.PostDrawList.size(), 2u);
}

TEST(DepthSort, LargestKeyFirstWithoutReadingPastTheKeys) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<std::vector<float>> cases = {
      {},
      {7},
      {10, 20},
      {3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5},
      {nan, 2, nan, 8, 1},
      {nan, nan, nan},
  };
  for (const std::vector<float>& keys : cases) {
    pelm::TransparentQueue queue;
    for (std::size_t i = 0; i < keys.size(); ++i) queue.keys.push_back({keys[i], static_cast<int>(i)});
    queue.SortByDepth(0, static_cast<std::ptrdiff_t>(keys.size()) - 1);
    // Numbers in descending order, the keys that are not numbers after them; every index once.
    std::vector<bool> seen(keys.size());
    bool in_nan_tail = false;
    for (std::size_t i = 0; i < keys.size(); ++i) {
      const pelm::DepthKey& k = queue.keys[i];
      seen.at(static_cast<std::size_t>(k.index)) = true;
      if (std::isnan(k.key)) {
        in_nan_tail = true;
        continue;
      }
      EXPECT_FALSE(in_nan_tail);
      if (i > 0 && !std::isnan(queue.keys[i - 1].key)) {
        EXPECT_GE(queue.keys[i - 1].key, k.key);
      }
    }
    for (bool s : seen) EXPECT_TRUE(s);
  }
}

TEST(Fade, RampBetweenNearAndFar) {
  struct {
    float d, near_distance, far_distance, alpha;
  } cases[] = {{5, 10, 20, 1}, {15, 10, 20, 0.5f}, {25, 10, 20, 0}, {10, 10, 20, 1},
               {20, 10, 20, 0}, {10, 10, 10, 1}, {11, 10, 10, 0}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(pelm::FadeAlpha(c.d, c.near_distance, c.far_distance), c.alpha);
}

}  // namespace
