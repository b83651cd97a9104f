#include "engine/ref.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace eng {

namespace {
std::atomic<long> g_live{0};

std::vector<Ref*>& pool() {
  static std::vector<Ref*> p;
  return p;
}
}  // namespace

Ref::Ref() { ++g_live; }

Ref::~Ref() { --g_live; }

void Ref::retain() { ++refs_; }

void Ref::release() {
  if (refs_ <= 0) {
    // Releasing a dead object means a double free somewhere; stop here rather
    // than corrupt the heap.
    std::fprintf(stderr, "eng::Ref: release of an object with no references\n");
    std::abort();
  }
  if (--refs_ == 0) delete this;
}

Ref* Ref::autorelease() {
  AutoreleasePool::add(this);
  return this;
}

long Ref::liveCount() { return g_live.load(); }

void AutoreleasePool::add(Ref* r) {
  if (r) pool().push_back(r);
}

void AutoreleasePool::drain() {
  // Releasing may destroy objects whose destructors autorelease more; keep
  // going until the pool stays empty.
  while (!pool().empty()) {
    std::vector<Ref*> batch;
    batch.swap(pool());
    for (Ref* r : batch) r->release();
  }
}

size_t AutoreleasePool::pending() { return pool().size(); }

}  // namespace eng
