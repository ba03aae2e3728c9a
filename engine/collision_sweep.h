// The destinations of a sphere or box rule sorted along x, so that a source is tested only
// against those whose reach along x overlaps its own. A query hands back, in list order, every
// destination the full walk could collide with; a destination that moves (a source of its own
// type, once its tests are done) is moved in the sort.
#pragma once

#include <vector>

namespace pelm {

class Entity;

class SweepList {
 public:
  // The visible entities of `list` at their world positions. Each reaches its collision radius
  // from its centre, or with `boxes` half the diagonal of its collision box.
  void Build(const std::vector<Entity*>& list, bool boxes);
  // Positions in the list, past `after` (-1 for all), of the entries that may come within
  // `radius` of a centre at `x`, ascending. `out` is emptied first.
  void Near(float x, float radius, int after, std::vector<int>* out) const;
  // The entry at list position `index` now lies at `x` (nothing when it has no entry).
  void Moved(int index, float x);

 private:
  struct Entry {
    float x;
    float reach;
    int index;
  };
  std::vector<Entry> entries_;  // ascending x
  std::vector<int> slot_;       // by list position: where its entry is, or -1
  float widest_ = 0;
};

}  // namespace pelm
