// A global list of object addresses in the order they were added. It owns only its array:
// clearing or destroying a list frees no object.
#pragma once

#include <cstddef>
#include <vector>

namespace pelm {

template <class T>
class ObjectList {
 public:
  void Add(T* object) { items_.push_back(object); }

  // Index of the first element equal to `object`, or -1.
  std::ptrdiff_t IndexOf(const T* object) const {
    for (std::size_t i = 0; i < items_.size(); ++i)
      if (items_[i] == object) return static_cast<std::ptrdiff_t>(i);
    return -1;
  }
  bool Contains(const T* object) const { return IndexOf(object) >= 0; }

  // Erases the first element equal to `object`, keeping the order of the others.
  bool Remove(const T* object) {
    std::ptrdiff_t i = IndexOf(object);
    if (i < 0) return false;
    items_.erase(items_.begin() + i);
    return true;
  }

  // Sets the length to 0 and keeps the storage.
  void Clear() { items_.clear(); }

  std::size_t Size() const { return items_.size(); }
  bool Empty() const { return items_.empty(); }
  T* operator[](std::size_t i) const { return items_[i]; }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::vector<T*> items_;
};

}  // namespace pelm
