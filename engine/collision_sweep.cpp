#include "engine/collision_sweep.h"

#include <algorithm>
#include <cmath>

#include "engine/node.h"

namespace pelm {

namespace {

// More than the rounding of the tests' own subtractions can reach at these magnitudes.
float Margin(float a, float b, float reach) { return 1e-5f * (std::fabs(a) + std::fabs(b) + reach + 1); }

}  // namespace

void SweepList::Build(const std::vector<Entity*>& list, bool boxes) {
  entries_.clear();
  slot_.assign(list.size(), -1);
  widest_ = 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    Entity* e = list[i];
    if (e->visible == 0) continue;
    float reach = e->collision_radius;
    if (boxes) {
      const Vector3& s = e->collision_box.size;
      reach = 0.5f * std::sqrt(s.x * s.x + s.y * s.y + s.z * s.z);
    }
    reach = std::fabs(reach);
    entries_.push_back(Entry{e->WorldPosition(true).x, reach, static_cast<int>(i)});
    widest_ = std::max(widest_, reach);
  }
  std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) { return a.x < b.x; });
  for (std::size_t k = 0; k < entries_.size(); ++k)
    slot_[static_cast<std::size_t>(entries_[k].index)] = static_cast<int>(k);
}

void SweepList::Near(float x, float radius, int after, std::vector<int>* out) const {
  out->clear();
  const float r = std::fabs(radius);
  const float window = r + widest_ + Margin(x, x, r + widest_) + 1e-3f * (r + widest_);
  auto first =
      std::lower_bound(entries_.begin(), entries_.end(), x - window, [](const Entry& e, float v) { return e.x < v; });
  for (auto it = first; it != entries_.end() && it->x <= x + window; ++it) {
    if (it->index <= after) continue;
    const float reach = r + it->reach;
    if (std::fabs(it->x - x) <= reach + Margin(x, it->x, reach)) out->push_back(it->index);
  }
  std::sort(out->begin(), out->end());
}

void SweepList::Moved(int index, float x) {
  if (index < 0 || static_cast<std::size_t>(index) >= slot_.size()) return;
  int k = slot_[static_cast<std::size_t>(index)];
  if (k < 0) return;
  entries_[static_cast<std::size_t>(k)].x = x;
  // Pushes are short: the entry moves a few places at most.
  auto swap_with = [&](int other) {
    std::swap(entries_[static_cast<std::size_t>(k)], entries_[static_cast<std::size_t>(other)]);
    slot_[static_cast<std::size_t>(entries_[static_cast<std::size_t>(k)].index)] = k;
    slot_[static_cast<std::size_t>(entries_[static_cast<std::size_t>(other)].index)] = other;
    k = other;
  };
  while (k > 0 && entries_[static_cast<std::size_t>(k - 1)].x > x) swap_with(k - 1);
  while (static_cast<std::size_t>(k) + 1 < entries_.size() && entries_[static_cast<std::size_t>(k + 1)].x < x)
    swap_with(k + 1);
}

}  // namespace pelm
