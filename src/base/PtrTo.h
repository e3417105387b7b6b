#pragma once
// Reference-counted handles shared by every subsystem. Single-threaded: the count is a plain
// integer. A handle with a null count only observes its object and never deletes it.

#include <cstddef>
#include <cstdint>
#include <type_traits>

template <class T>
class PtrTo {
  template <class U>
  friend class PtrTo;

public:
  using element_type = T;

  PtrTo() noexcept = default;
  PtrTo(std::nullptr_t) noexcept {}
  // An observer: the object is owned elsewhere (a member, a static) and outlives the handle.
  explicit PtrTo(T* object) noexcept : target(object) {}

  PtrTo(const PtrTo& other) noexcept : target(other.target), count(other.count) { retain(); }

  // Shares an object held under a derived (or less const) type. Deleting through T must be
  // sound, so a conversion to a base class needs a virtual destructor there.
  template <class U>
    requires(std::is_convertible_v<U*, T*> &&
             (std::is_same_v<std::remove_cv_t<U>, std::remove_cv_t<T>> ||
              std::has_virtual_destructor_v<T>))
  PtrTo(const PtrTo<U>& other) noexcept : target(other.target), count(other.count) {
    retain();
  }

  // Assigning a handle of the object already held changes nothing, not even the counts.
  PtrTo& operator=(const PtrTo& source) noexcept {
    if (source.target == target) return *this;
    drop();
    target = source.target;
    count = source.count;
    retain();
    return *this;
  }

  virtual ~PtrTo() { drop(); }

  T* get() const noexcept { return target; }
  T& operator*() const noexcept { return *target; }
  T* operator->() const noexcept { return target; }
  explicit operator bool() const noexcept { return target != nullptr; }
  bool isNull() const noexcept { return target == nullptr; }

  // Owning handles of this object (0 for an observer or an empty handle).
  std::uint64_t useCount() const noexcept { return count ? *count : 0; }
  bool owns() const noexcept { return count != nullptr; }

  template <class U>
  bool operator==(const PtrTo<U>& other) const noexcept {
    return target == other.target;
  }
  bool operator==(std::nullptr_t) const noexcept { return target == nullptr; }

protected:
  // Takes ownership of a newly made object (DynPtr's constructor).
  struct Owning {};
  PtrTo(T* object, Owning) : target(object), count(new std::uint64_t(1)) {}

  // Runs only when the last owning handle goes. Kept out of line: inlined, the compiler cannot
  // see that other handles keep the count above zero and warns of a use after free.
  [[gnu::noinline]] void release() noexcept {
    delete target;
    delete count;
    target = nullptr;
    count = nullptr;
  }

private:
  void retain() noexcept {
    if (count) ++*count;
  }
  void drop() noexcept {
    if (count && --*count == 0) release();
  }

  T* target = nullptr;
  std::uint64_t* count = nullptr;
};

// The handle that takes a newly made object with a count of 1.
template <class T>
class DynPtr : public PtrTo<T> {
public:
  DynPtr() noexcept = default;
  explicit DynPtr(T* object) : PtrTo<T>(object, typename PtrTo<T>::Owning{}) {}
};
