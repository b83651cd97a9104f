// Reference counting with a deferred-release pool. A new object starts with one
// reference; autorelease() hands that reference to the pool, which drops it at
// the end of the frame unless something (usually a parent node) retained it.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace eng {

class Ref {
 public:
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  virtual ~Ref();

  void retain();
  void release();
  Ref* autorelease();
  int getReferenceCount() const { return refs_; }

  // Live Ref objects in the process; tests use it to prove nothing leaks.
  static long liveCount();

 protected:
  Ref();

 private:
  int refs_ = 1;
};

class AutoreleasePool {
 public:
  static void add(Ref* r);
  // Releases everything added so far. Objects released here may add more; those
  // are drained in the same call.
  static void drain();
  static size_t pending();
};

// An owning handle for engine code that keeps an object outside the scene graph.
template <class T>
class RefPtr {
 public:
  RefPtr() = default;
  RefPtr(T* p) : p_(p) {  // NOLINT(google-explicit-constructor)
    if (p_) p_->retain();
  }
  RefPtr(const RefPtr& o) : RefPtr(o.p_) {}
  RefPtr(RefPtr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
  RefPtr& operator=(RefPtr o) {
    std::swap(p_, o.p_);
    return *this;
  }
  ~RefPtr() {
    if (p_) p_->release();
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }
  void reset() { *this = RefPtr(); }

 private:
  T* p_ = nullptr;
};

}  // namespace eng
