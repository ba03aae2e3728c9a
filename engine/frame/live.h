// The live objects of each handle family (entities of every kind, surfaces, textures, brushes,
// images, fonts, sounds, shaders, effects, post effects). A handle names an object only while
// the object is listed here: from its construction until the host frees it (or it is
// destroyed), so that a freed handle, or one of another family, is reported by the export that
// gets it instead of being used. Objects the engine keeps after the host freed them (a brush
// a surface still draws with) are no longer the host's to name.
#pragma once

#include <mutex>
#include <unordered_set>

namespace pelm {

class LiveSet {
 public:
  void Add(const void* object) {
    std::lock_guard<std::mutex> lock(mutex_);
    objects_.insert(object);
  }
  void Remove(const void* object) {
    std::lock_guard<std::mutex> lock(mutex_);
    objects_.erase(object);
  }
  bool Contains(const void* object) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return objects_.count(object) != 0;
  }

 private:
  // Hosts call from threads of their own as well (the model loads).
  mutable std::mutex mutex_;
  std::unordered_set<const void*> objects_;
};

// One set a family; lives as long as the process, since objects die in exit handlers too.
template <class Family>
LiveSet& LiveObjects() {
  static LiveSet* set = new LiveSet;
  return *set;
}

// A family's class derives from Live<itself>: listed when made (copies too), unlisted when
// destroyed or when the host frees it (Unlist).
// A polymorphic family passes its own `this` (Live<Entity>(this)): the cast from the base
// would look at a vtable that is not there yet.
template <class Family>
class Live {
 public:
  void Unlist() { LiveObjects<Family>().Remove(self_); }

 protected:
  Live() : Live(static_cast<Family*>(this)) {}
  explicit Live(const Family* self) : self_(self) { LiveObjects<Family>().Add(self_); }
  Live(const Live&) : Live() {}
  Live& operator=(const Live&) { return *this; }
  ~Live() { Unlist(); }

 private:
  const void* self_;
};

// The family whose set a handle of T is looked up in: entity kinds share the entities' set.
template <class T>
struct FamilyOf {
  using type = T;
};
template <class T>
  requires requires { typename T::EntityBase; }
struct FamilyOf<T> {
  using type = typename T::EntityBase;
};

template <class T>
bool IsLive(const T* object) {
  return object != nullptr && LiveObjects<typename FamilyOf<T>::type>().Contains(object);
}

}  // namespace pelm
