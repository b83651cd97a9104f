/*
 * Keeps one list of records, each tying a listener to a node, and hands touches and keys to the
 * records active in the running scene. Every dispatch collects the active listeners of one kind,
 * sorts them front to back and checks each again just before calling it, since an earlier handler
 * may have changed things. Handlers may add and remove listeners meanwhile: a removal only marks
 * its record dead, and the outermost dispatch sweeps dead records out at its end.
 */
#include "engine/event.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

#include "engine/director.h"
#include "engine/node.h"
#include "engine/scene.h"

namespace eng {

// The new listener goes to the release pool, so a caller that wants to keep it must register or
// retain it before the pool is drained.
EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
  auto* l = new EventListenerTouchOneByOne();
  l->autorelease();
  return l;
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create() {
  auto* l = new EventListenerTouchAllAtOnce();
  l->autorelease();
  return l;
}

EventListenerKeyboard* EventListenerKeyboard::create() {
  auto* l = new EventListenerKeyboard();
  l->autorelease();
  return l;
}

struct EventDispatcher::Impl {
  struct Rec {
    EventListener* listener;  // retained
    Node* node;               // retained: a listener never outlives its node
    // Grows with each registration; settles the order of listeners on the same node.
    uint64_t seq;
    bool paused;
    // Removed, but kept in recs with both its references until compact() runs.
    bool dead;
  };
  // unique_ptr: dispatch keeps pointers to records while handlers add more.
  std::vector<std::unique_ptr<Rec>> recs;
  uint64_t nextSeq = 0;
  // Records not dead; recs.size() may be larger until the next compaction.
  size_t live = 0;
  // A depth, not a flag: a handler may set off another dispatch, and records must outlast the
  // outer one too.
  int dispatching = 0;
  bool dirty = false;
  // Not retained; removeEventListenersForTarget() clears it when that node goes.
  Node* modal = nullptr;

  // A second call on the same record does nothing, so live drops once. The listener counts as
  // unregistered at once and may be added again while the dead record still waits; each record has
  // its own references to give back.
  void kill(Rec& r) {
    if (r.dead) return;
    r.dead = true;
    dirty = true;
    --live;
    r.listener->setRegistered(false);
    r.listener->setAssociatedNode(nullptr);
  }

  void compactIfIdle() {
    if (dispatching == 0 && dirty) compact();
  }

  void compact() {
    // Cleared before the releases below, so that a kill they bring about sets it again and gets
    // its own compaction.
    dirty = false;
    std::vector<std::unique_ptr<Rec>> gone;
    size_t w = 0;
    for (size_t r = 0; r < recs.size(); ++r) {
      if (recs[r]->dead) {
        gone.push_back(std::move(recs[r]));
      } else {
        // Closes the gaps and keeps the order: with A, dead B, C, the record C moves to slot 1 and
        // w ends at 2. Before the first dead record r equals w, and unique_ptr copes with being
        // moved onto itself.
        recs[w++] = std::move(recs[r]);
      }
    }
    recs.resize(w);
    // Releasing may destroy nodes whose clean-up comes back here.
    for (auto& r : gone) {
      r->listener->release();
      r->node->release();
    }
  }

  // Asked twice per dispatch: when the list is made and right before each call, as a handler in
  // between may have removed, paused or disabled the listener or taken its node out of the scene.
  bool active(const Rec& r, const Scene* scene) const {
    return !r.dead && !r.paused && r.listener->isEnabled() && r.node->isRunning() &&
           r.node->getScene() == scene && insideModal(r.node);
  }

  bool insideModal(const Node* n) const {
    if (!modal) return true;
    for (; n; n = n->getParent())
      if (n == modal) return true;
    return false;
  }

  // Active listeners of one kind, front to back: the node drawn last comes
  // first; on one node the listener added last comes first.
  std::vector<Rec*> ordered(EventListener::Type type, Scene* scene) {
    std::vector<Rec*> out;
    if (!scene) return out;
    std::unordered_map<const Node*, long> order;
    for (auto& r : recs) {
      if (r->listener->getType() == type && active(*r, scene)) {
        out.push_back(r.get());
        // -1 stays for a node the walk below does not reach, which puts it behind all others.
        order.emplace(r->node, -1);
      }
    }
    if (out.empty()) return out;
    long next = 0;
    // Numbers the nodes in draw order; later is more in front.
    scene->visitInDrawOrder([&](Node* n) {
      auto it = order.find(n);
      if (it != order.end()) it->second = next;
      // Counts every node visited, with or without listeners. The numbers may have gaps; only
      // their order matters.
      ++next;
    });
    std::stable_sort(out.begin(), out.end(), [&](const Rec* a, const Rec* b) {
      const long ia = order[a->node], ib = order[b->node];
      if (ia != ib) return ia > ib;
      // With seq 3 and 7 on one node, 7 is called first.
      return a->seq > b->seq;
    });
    return out;
  }
};

EventDispatcher::EventDispatcher() : impl_(std::make_unique<Impl>()) {}

// A record holds plain pointers, so destroying the list alone would not give the references back;
// removeAll() does.
EventDispatcher::~EventDispatcher() { removeAll(); }

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
  if (!listener || !node) return;
  if (listener->isRegistered()) {
    std::fprintf(stderr, "eng::EventDispatcher: a listener can be added once\n");
    return;
  }
  // Both references belong to the record and are given back in compact().
  listener->retain();
  node->retain();
  listener->setAssociatedNode(node);
  listener->setRegistered(true);
  // A listener added to a paused node waits for the node's resume.
  impl_->recs.push_back(std::make_unique<Impl::Rec>(
      Impl::Rec{listener, node, impl_->nextSeq++, node->isPaused(), false}));
  ++impl_->live;
}

void EventDispatcher::removeEventListener(EventListener* listener) {
  if (!listener || !listener->isRegistered()) return;
  for (auto& r : impl_->recs) {
    if (r->listener == listener) impl_->kill(*r);
  }
  impl_->compactIfIdle();
}

void EventDispatcher::setModalNode(Node* node) { impl_->modal = node; }

Node* EventDispatcher::getModalNode() const { return impl_->modal; }

void EventDispatcher::removeEventListenersForTarget(Node* node) {
  // A dialog that goes takes its hold on the input with it.
  if (node && node == impl_->modal) impl_->modal = nullptr;
  // Comes after the modal check, since a modal node may have no listeners at all.
  if (!node || impl_->live == 0) return;
  for (auto& r : impl_->recs) {
    if (r->node == node) impl_->kill(*r);
  }
  impl_->compactIfIdle();
}

// Marks the records present now. active() asks this flag and not the node's isPaused(), so
// listeners can be resumed on a node that stays paused.
void EventDispatcher::pauseEventListenersForTarget(Node* node) {
  for (auto& r : impl_->recs) {
    if (r->node == node) r->paused = true;
  }
}

void EventDispatcher::resumeEventListenersForTarget(Node* node) {
  for (auto& r : impl_->recs) {
    if (r->node == node) r->paused = false;
  }
}

size_t EventDispatcher::listenerCount() const { return impl_->live; }

// During a dispatch the records are only marked; they are freed once it ends.
void EventDispatcher::removeAll() {
  impl_->modal = nullptr;
  for (auto& r : impl_->recs) impl_->kill(*r);
  impl_->compactIfIdle();
}

namespace {

bool claims(const EventListenerTouchOneByOne* l, int id) {
  return std::find(l->claimed.begin(), l->claimed.end(), id) != l->claimed.end();
}

}  // namespace

void EventDispatcher::dispatchTouches(TouchPhase phase, const std::vector<Touch*>& touches) {
  if (touches.empty()) return;
  Scene* scene = Director::getInstance()->getRunningScene();
  Impl& im = *impl_;
  // Raised before any record pointer is collected and lowered after the last one is used, so no
  // compaction can free a record in between.
  ++im.dispatching;
  Event event;
  // One-by-one listeners first, touch by touch; then the all-at-once ones with
  // the whole list.
  const auto single = im.ordered(EventListener::Type::TouchOneByOne, scene);
  for (Touch* touch : touches) {
    for (Impl::Rec* r : single) {
      if (!im.active(*r, scene)) continue;
      auto* l = static_cast<EventListenerTouchOneByOne*>(r->listener);
      const int id = touch->getId();
      // Copies: a handler may replace the listener's handlers while it runs.
      if (phase == TouchPhase::Began) {
        // The handler runs first; claims() only keeps the id from being listed twice.
        if (auto fn = l->onTouchBegan; fn && fn(touch, &event) && !claims(l, id)) {
          l->claimed.push_back(id);
        }
        continue;
      }
      // If only listener A claimed touch 0, its moves and its end reach A and pass B by.
      if (!claims(l, id)) continue;
      auto fn = phase == TouchPhase::Moved   ? l->onTouchMoved
                : phase == TouchPhase::Ended ? l->onTouchEnded
                                             : l->onTouchCancelled;
      if (fn) fn(touch, &event);
    }
  }
  if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
    // The touch is over for every listener, also those that sat it out
    // paused: a later touch may come with the same id.
    for (auto& r : im.recs) {
      if (r->listener->getType() != EventListener::Type::TouchOneByOne) continue;
      auto* l = static_cast<EventListenerTouchOneByOne*>(r->listener);
      for (Touch* touch : touches) {
        l->claimed.erase(std::remove(l->claimed.begin(), l->claimed.end(), touch->getId()),
                         l->claimed.end());
      }
    }
  }
  // Collected only now, so it reflects what the one-by-one handlers added, removed or paused.
  const auto all = im.ordered(EventListener::Type::TouchAllAtOnce, scene);
  for (Impl::Rec* r : all) {
    if (!im.active(*r, scene)) continue;
    auto* l = static_cast<EventListenerTouchAllAtOnce*>(r->listener);
    // A copy, as above.
    auto fn = phase == TouchPhase::Began   ? l->onTouchesBegan
              : phase == TouchPhase::Moved ? l->onTouchesMoved
              : phase == TouchPhase::Ended ? l->onTouchesEnded
                                           : l->onTouchesCancelled;
    if (fn) fn(touches, &event);
  }
  --im.dispatching;
  im.compactIfIdle();
}

void EventDispatcher::dispatchKey(KeyCode code, bool pressed) {
  Scene* scene = Director::getInstance()->getRunningScene();
  Impl& im = *impl_;
  ++im.dispatching;
  // A fresh Event for each key, so a handler's stop holds for this press or release alone.
  Event event;
  const auto keys = im.ordered(EventListener::Type::Keyboard, scene);
  for (Impl::Rec* r : keys) {
    if (!im.active(*r, scene)) continue;
    auto* l = static_cast<EventListenerKeyboard*>(r->listener);
    const auto fn = pressed ? l->onKeyPressed : l->onKeyReleased;
    if (fn) fn(code, &event);
    if (event.isStopped()) break;
  }
  --im.dispatching;
  im.compactIfIdle();
}

}  // namespace eng
