// Records that several owners point at (a texture on surfaces, brushes, particle systems and
// shader constants; an image chosen as the pixel buffer): each owner holds one reference, and
// the record is deleted when the last one lets go. The host's handle is one such reference,
// so a record the host freed lives on, unlisted, for as long as something still draws with it.
#pragma once

#include <cstddef>
#include <utility>

namespace pelm {

template <class T>
class Shared {
 public:
  void Retain() { ++users_; }
  // Lets go of one reference; the last one deletes the record.
  void Drop() {
    if (--users_ == 0) delete static_cast<T*>(this);
  }
  std::size_t Users() const { return users_; }

 protected:
  Shared() = default;
  ~Shared() = default;
  // A copy of a record is a new record with no users of its own.
  Shared(const Shared&) {}
  Shared& operator=(const Shared&) { return *this; }

 private:
  std::size_t users_ = 0;
};

// One reference to a shared record; null holds nothing. Reads like the plain pointer it
// replaces: it converts to and from T*.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(T* object) : object_(object) {  // NOLINT: a pointer is taken as a new reference
    if (object_ != nullptr) object_->Retain();
  }
  Ref(const Ref& other) : Ref(other.object_) {}
  Ref(Ref&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  Ref& operator=(const Ref& other) {
    Ref(other).Swap(*this);
    return *this;
  }
  Ref& operator=(Ref&& other) noexcept {
    Ref(std::move(other)).Swap(*this);
    return *this;
  }
  Ref& operator=(T* object) {
    Ref(object).Swap(*this);
    return *this;
  }
  ~Ref() {
    if (object_ != nullptr) object_->Drop();
  }

  T* get() const { return object_; }
  operator T*() const { return object_; }  // NOLINT: used where the plain pointer was
  T* operator->() const { return object_; }
  T& operator*() const { return *object_; }

 private:
  void Swap(Ref& other) noexcept { std::swap(object_, other.object_); }
  T* object_ = nullptr;
};

}  // namespace pelm
