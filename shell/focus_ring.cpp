#include "shell/focus_ring.h"

#include <algorithm>
#include <cmath>

#include "engine/director.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/texture.h"
#include "shell/button_sprite.h"

namespace {

// A stick counts as pushed past half way and as back at rest under 0.3, so
// that one push moves the focus once.
constexpr float kStickPush = 0.5f;
constexpr float kStickRest = 0.3f;
// The ring stands this far outside the button; its corners are this wide in
// the picture and on screen.
constexpr float kMargin = 5.0f;
constexpr float kCorner = 16.0f;

// The upright rectangle around a w x h picture drawn through m.
eng::Rect boxOf(const eng::Affine& m, eng::Size s) {
  const eng::Vec2 p[4] = {m.apply({0, 0}), m.apply({s.width, 0}), m.apply({s.width, s.height}),
                          m.apply({0, s.height})};
  float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
  for (const eng::Vec2& q : p) {
    x0 = std::min(x0, q.x);
    x1 = std::max(x1, q.x);
    y0 = std::min(y0, q.y);
    y1 = std::max(y1, q.y);
  }
  return eng::Rect(x0, y0, x1 - x0, y1 - y0);
}

// The node's picture in scene coordinates.
eng::Rect sceneRect(const eng::Node* n) {
  return boxOf(n->getNodeToWorldTransform(), n->getContentSize());
}

bool shownWithAncestors(const eng::Node* n) {
  for (; n; n = n->getParent())
    if (!n->isVisible()) return false;
  return true;
}

bool isAncestor(const eng::Node* a, const eng::Node* n) {
  for (n = n ? n->getParent() : nullptr; n; n = n->getParent())
    if (n == a) return true;
  return false;
}

std::vector<const eng::Node*> pathTo(const eng::Node* n) {
  std::vector<const eng::Node*> path;
  for (; n; n = n->getParent()) path.push_back(n);
  std::reverse(path.begin(), path.end());
  return path;
}

// Of two siblings, whether a is drawn after b: by z, then by arrival.
bool siblingDrawnAfter(const eng::Node* a, const eng::Node* b) {
  if (a->getLocalZOrder() != b->getLocalZOrder()) return a->getLocalZOrder() > b->getLocalZOrder();
  return a->arrivalOrder() > b->arrivalOrder();
}

// Whether a is drawn after b (so in front of it), by the rules of
// Node::visit: children below 0 before their parent, the rest after it,
// siblings by z and then by arrival.
bool drawnAfter(const eng::Node* a, const eng::Node* b) {
  if (a == b) return false;
  const auto pa = pathTo(a), pb = pathTo(b);
  size_t i = 0;
  while (i < pa.size() && i < pb.size() && pa[i] == pb[i]) ++i;
  if (i == 0) return false;  // not in one tree
  if (i == pa.size()) return pb[i]->getLocalZOrder() < 0;
  if (i == pb.size()) return pa[i]->getLocalZOrder() >= 0;
  return siblingDrawnAfter(pa[i], pb[i]);
}

bool moveOf(eng::KeyCode code, FocusMove& move) {
  for (FocusMove m : {FocusMove::Left, FocusMove::Right, FocusMove::Up, FocusMove::Down}) {
    const auto& keys = keysOfMove(m);
    if (std::find(keys.begin(), keys.end(), code) != keys.end()) {
      move = m;
      return true;
    }
  }
  return false;
}

bool isPressKey(eng::KeyCode code) {
  return code == eng::KeyCode::KEY_ENTER || code == eng::KeyCode::KEY_SPACE ||
         code == eng::KeyCode::KEY_PAD_A;
}

}  // namespace

const std::array<eng::KeyCode, 3>& keysOfMove(FocusMove move) {
  using K = eng::KeyCode;
  static const std::array<eng::KeyCode, 3> kKeys[] = {
      {K::KEY_LEFT_ARROW, K::KEY_A, K::KEY_PAD_DPAD_LEFT},
      {K::KEY_RIGHT_ARROW, K::KEY_D, K::KEY_PAD_DPAD_RIGHT},
      {K::KEY_UP_ARROW, K::KEY_W, K::KEY_PAD_DPAD_UP},
      {K::KEY_DOWN_ARROW, K::KEY_S, K::KEY_PAD_DPAD_DOWN},
  };
  return kKeys[static_cast<int>(move)];
}

// What can hide a button from the keys this frame: a picture over the whole
// frame (the dimmed backdrop of a panel or a dialog) drawn after it, or a
// panel (a picture that holds buttons of its own) drawn after it over its
// middle.
struct FocusRing::Look {
  std::vector<const eng::Node*> overlays;
  std::vector<std::pair<const eng::Node*, eng::Rect>> panels;
};

FocusRing::FocusRing() { setName("focusRing"); }

FocusRing::~FocusRing() = default;

void FocusRing::cleanup() {
  behind_.reset();
  eng::Node::cleanup();
}

FocusRing* FocusRing::find(const eng::Scene* scene) {
  if (!scene) return nullptr;
  for (eng::Node* child : scene->getChildren())
    if (auto* ring = dynamic_cast<FocusRing*>(child)) return ring;
  return nullptr;
}

FocusRing* FocusRing::of(eng::Scene* scene) {
  if (!scene) return nullptr;
  if (FocusRing* ring = find(scene)) return ring;
  auto* ring = new FocusRing();
  ring->autorelease();
  ring->setVisible(false);
  scene->addChild(ring, kZ);
  return ring;
}

void FocusRing::onEnter() {
  eng::Node::onEnter();
  lookedAt_ = kNotLooked;
  if (scene_) return;
  scene_ = getScene();
  picture_ = eng::TextureCache::getInstance()->addImage(kPicture);
  // A stick held while the screen opens moves nothing until it is let go.
  stickAtRest_ = false;
  auto* keys = eng::EventListenerKeyboard::create();
  keys->onKeyPressed = [this](eng::KeyCode code, eng::Event* event) {
    if (onKey(code)) event->stopPropagation();
  };
  eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys,
                                                                                             this);
  // The first look comes with the scene's first frame, once all its buttons
  // have entered.
  scheduleCheck([this] { return check(); }, "focus");
}

void FocusRing::buttonEntered(ButtonSprite* button) {
  if (std::find(buttons_.begin(), buttons_.end(), button) == buttons_.end())
    buttons_.push_back(button);
  lookedAt_ = kNotLooked;
}

void FocusRing::buttonLeft(ButtonSprite* button) {
  buttons_.erase(std::remove(buttons_.begin(), buttons_.end(), button), buttons_.end());
  lookedAt_ = kNotLooked;
}

ButtonSprite* FocusRing::focused() const {
  return scene_ ? dynamic_cast<ButtonSprite*>(scene_->getFocusedNode()) : nullptr;
}

void FocusRing::findBackdrops(const eng::Node* node, const eng::Affine& parentToScene,
                              Look& out) const {
  // What is hidden hides its children too.
  if (node == this || !node->isVisible()) return;
  const eng::Affine m = parentToScene * node->getNodeToParentTransform();
  const eng::Size s = node->getContentSize();
  if (node->getOpacity() > 0 && s.width > 0 && s.height > 0) {
    const eng::Size frame = eng::Director::getInstance()->getVisibleSize();
    const eng::Rect r = boxOf(m, s);
    if (r.getMinX() <= 0.5f && r.getMinY() <= 0.5f && r.getMaxX() >= frame.width - 0.5f &&
        r.getMaxY() >= frame.height - 0.5f)
      out.overlays.push_back(node);
  }
  for (const eng::Node* child : node->getChildren()) findBackdrops(child, m, out);
}

FocusRing::Look FocusRing::look() const {
  Look out;
  if (!scene_) return out;
  // Of the scene's children that hold a button the keys reach, the one drawn
  // first: nothing drawn before it covers any of them, so the battle's many
  // actors under the buy box need not be looked over.
  const eng::Node* first = nullptr;
  for (const ButtonSprite* b : buttons_) {
    if (!shownWithAncestors(b)) continue;
    for (const eng::Node* p = b->getParent(); p && p != scene_; p = p->getParent()) {
      const eng::Size s = p->getContentSize();
      if (s.width <= 0 || s.height <= 0) continue;
      const bool known = std::any_of(out.panels.begin(), out.panels.end(),
                                     [p](const auto& panel) { return panel.first == p; });
      if (!known) out.panels.emplace_back(p, sceneRect(p));
    }
    if (!b->isReachedByKeys()) continue;
    const eng::Node* top = b;
    while (top->getParent() && top->getParent() != scene_) top = top->getParent();
    if (top->getParent() != scene_) continue;
    if (!first || (top != first && siblingDrawnAfter(first, top))) first = top;
  }
  if (!first) return out;
  const eng::Affine toScene = scene_->getNodeToParentTransform();
  for (const eng::Node* child : scene_->getChildren())
    if (child == first || siblingDrawnAfter(child, first)) findBackdrops(child, toScene, out);
  return out;
}

bool FocusRing::reachable(const ButtonSprite* b) const {
  return b && b->isRunning() && b->getScene() == scene_ && shownWithAncestors(b);
}

bool FocusRing::eligible(const ButtonSprite* b, const Look& look) const {
  if (!reachable(b)) return false;
  for (const eng::Node* o : look.overlays)
    if (!isAncestor(o, b) && drawnAfter(o, b)) return false;
  const eng::Rect r = sceneRect(b);
  const eng::Vec2 middle(r.getMidX(), r.getMidY());
  for (const auto& [panel, box] : look.panels)
    if (!isAncestor(panel, b) && box.containsPoint(middle) && drawnAfter(panel, b)) return false;
  return true;
}

std::vector<ButtonSprite*> FocusRing::candidates() const { return candidatesIn(look()); }

std::vector<ButtonSprite*> FocusRing::candidatesIn(const Look& look) const {
  std::vector<ButtonSprite*> out;
  for (ButtonSprite* b : buttons_)
    if (b->isFocusable() && eligible(b, look)) out.push_back(b);
  std::sort(out.begin(), out.end(),
            [](const ButtonSprite* a, const ButtonSprite* b) { return drawnAfter(b, a); });
  return out;
}

ButtonSprite* FocusRing::firstOf(const std::vector<ButtonSprite*>& candidates) const {
  // The front-most button marked to come first; else the first as a page
  // reads, from the top and then from the left (a board's first row).
  for (auto it = candidates.rbegin(); it != candidates.rend(); ++it)
    if ((*it)->isFocusFirst()) return *it;
  ButtonSprite* first = nullptr;
  eng::Rect best;
  for (ButtonSprite* c : candidates) {
    const eng::Rect r = sceneRect(c);
    if (!first || r.getMidY() > best.getMidY() ||
        (r.getMidY() == best.getMidY() && r.getMidX() < best.getMidX())) {
      first = c;
      best = r;
    }
  }
  return first;
}

ButtonSprite* FocusRing::nearest(const ButtonSprite* from, FocusMove move,
                                 const std::vector<ButtonSprite*>& candidates) const {
  // Among the buttons whose middle lies that way, as television menus choose:
  // one that overlaps the strip the focused button sweeps in that direction
  // wins over one off to the side (going up or down, unless that one lies
  // wholly nearer and is no stop aside); a stop aside loses to any other
  // button alike in or out of the strip; else the least 13 × (gap along the
  // move)² + (offset across it)²; a tie goes to the one higher up, then
  // further left.
  struct Way {
    ButtonSprite* button;
    eng::Rect box;
    bool beam, aside;
    float gap, farGap, across;
  };
  const eng::Rect r = sceneRect(from);
  const bool horizontal = move == FocusMove::Left || move == FocusMove::Right;
  auto beats = [horizontal](const Way& a, const Way& b) {
    if (a.aside != b.aside && a.beam == b.beam) return b.aside;
    if (a.beam && !b.beam && (horizontal || a.gap < b.farGap || b.aside)) return true;
    if (b.beam && !a.beam && (horizontal || b.gap < a.farGap || a.aside)) return false;
    const float wa = 13 * a.gap * a.gap + a.across * a.across;
    const float wb = 13 * b.gap * b.gap + b.across * b.across;
    if (wa != wb) return wa < wb;
    if (a.box.getMidY() != b.box.getMidY()) return a.box.getMidY() > b.box.getMidY();
    return a.box.getMidX() < b.box.getMidX();
  };
  bool found = false;
  Way best{};
  for (ButtonSprite* c : candidates) {
    if (c == from) continue;
    const eng::Rect q = sceneRect(c);
    Way w{c, q, false, c->isFocusAside(), 0, 0, 0};
    if (move == FocusMove::Right) {
      if (q.getMidX() <= r.getMidX() + 0.5f) continue;
      w.gap = q.getMinX() - r.getMaxX();
      w.farGap = q.getMaxX() - r.getMaxX();
    } else if (move == FocusMove::Left) {
      if (q.getMidX() >= r.getMidX() - 0.5f) continue;
      w.gap = r.getMinX() - q.getMaxX();
      w.farGap = r.getMinX() - q.getMinX();
    } else if (move == FocusMove::Up) {
      if (q.getMidY() <= r.getMidY() + 0.5f) continue;
      w.gap = q.getMinY() - r.getMaxY();
      w.farGap = q.getMaxY() - r.getMaxY();
    } else {
      if (q.getMidY() >= r.getMidY() - 0.5f) continue;
      w.gap = r.getMinY() - q.getMaxY();
      w.farGap = r.getMinY() - q.getMinY();
    }
    w.gap = std::max(0.0f, w.gap);
    if (horizontal) {
      w.across = std::fabs(q.getMidY() - r.getMidY());
      w.beam = q.getMinY() < r.getMaxY() && r.getMinY() < q.getMaxY();
    } else {
      w.across = std::fabs(q.getMidX() - r.getMidX());
      w.beam = q.getMinX() < r.getMaxX() && r.getMinX() < q.getMaxX();
    }
    if (!found || beats(w, best)) {
      best = w;
      found = true;
    }
  }
  return found ? best.button : nullptr;
}

void FocusRing::focusOn(ButtonSprite* button) {
  if (scene_) scene_->setFocusedNode(button);
}

bool FocusRing::refresh() {
  if (!scene_) return false;
  ButtonSprite* now = focused();
  // A battle in play shows no button the keys reach: nothing more to look at.
  const bool any = std::any_of(buttons_.begin(), buttons_.end(), [](const ButtonSprite* b) {
    return b->isFocusable() && shownWithAncestors(b);
  });
  if (!any) {
    now = nullptr;
  } else {
    const Look l = look();
    if (now && !(now->isFocusable() && eligible(now, l))) {
      // Covered by a dialog or a page: it comes back when that goes.
      if (now->isFocusable() && reachable(now)) behind_ = eng::RefPtr<ButtonSprite>(now);
      now = nullptr;
    }
    if (behind_ && !reachable(behind_.get())) behind_.reset();
    if (!now && behind_ && eligible(behind_.get(), l)) {
      now = behind_.get();
      behind_.reset();
    }
    if (!now) now = firstOf(candidatesIn(l));
  }
  bool changed = false;
  const bool moved = now != focused();
  if (moved) {
    focusOn(now);
    changed = true;
  }
  const bool show = now && !eng::Director::getInstance()->isPointing();
  const bool appears = show && !isVisible();
  if (show != isVisible()) {
    setVisible(show);
    changed = true;
  }
  if (show && (moved || appears)) showFocused();
  return changed;
}

void FocusRing::showFocused() {
  if (ButtonSprite* b = focused()) b->focusArrived();
}

bool FocusRing::comeBack() {
  if (isVisible()) return false;
  eng::Director::getInstance()->setPointing(false);
  setVisible(true);
  showFocused();
  return true;
}

bool FocusRing::move(FocusMove move) {
  refresh();
  ButtonSprite* now = focused();
  if (!now) return false;
  if (comeBack()) return true;
  const Look l = look();
  for (ButtonSprite* b : buttons_) {
    if (b->isPressedByMove(move) && eligible(b, l)) {
      eng::RefPtr<FocusRing> keep(this);
      b->tap();
      return true;
    }
  }
  const std::vector<ButtonSprite*> list = candidatesIn(l);
  ButtonSprite* next = nearest(now, move, list);
  if (!next && acrossTaken(move, l)) next = alongRow(now, move, list);
  if (next) {
    focusOn(next);
    showFocused();
  }
  return true;
}

bool FocusRing::acrossTaken(FocusMove move, const Look& look) const {
  const bool vertical = move == FocusMove::Up || move == FocusMove::Down;
  const FocusMove a = vertical ? FocusMove::Left : FocusMove::Up;
  const FocusMove b = vertical ? FocusMove::Right : FocusMove::Down;
  return std::any_of(buttons_.begin(), buttons_.end(), [&](const ButtonSprite* x) {
    return (x->isPressedByMove(a) || x->isPressedByMove(b)) && eligible(x, look);
  });
}

ButtonSprite* FocusRing::alongRow(const ButtonSprite* from, FocusMove move,
                                  const std::vector<ButtonSprite*>& candidates) const {
  // The buttons level with `from` (a column for a move left or right), in
  // order along it; down and right go on to the next, up and left back, round
  // at the ends.
  const bool vertical = move == FocusMove::Up || move == FocusMove::Down;
  const eng::Rect r = sceneRect(from);
  std::vector<std::pair<float, ButtonSprite*>> line;
  for (ButtonSprite* c : candidates) {
    const eng::Rect q = sceneRect(c);
    const bool level = vertical ? q.getMinY() < r.getMaxY() && r.getMinY() < q.getMaxY()
                                : q.getMinX() < r.getMaxX() && r.getMinX() < q.getMaxX();
    if (level || c == from) line.emplace_back(vertical ? q.getMidX() : -q.getMidY(), c);
  }
  if (line.size() < 2) return nullptr;
  std::stable_sort(line.begin(), line.end(),
                   [](const auto& x, const auto& y) { return x.first < y.first; });
  const auto at =
      std::find_if(line.begin(), line.end(), [from](const auto& e) { return e.second == from; });
  if (at == line.end()) return nullptr;
  const size_t i = static_cast<size_t>(at - line.begin());
  const bool forward = move == FocusMove::Down || move == FocusMove::Right;
  return line[(forward ? i + 1 : i + line.size() - 1) % line.size()].second;
}

bool FocusRing::pressFocused() {
  refresh();
  ButtonSprite* now = focused();
  if (!now) return false;
  if (comeBack()) return true;
  // The press may start another scene or take a dialog away.
  eng::RefPtr<FocusRing> keep(this);
  now->tap();
  return true;
}

bool FocusRing::onKey(eng::KeyCode code) {
  FocusMove m;
  if (moveOf(code, m)) return move(m);
  if (isPressKey(code)) return pressFocused();
  return false;
}

bool FocusRing::check() {
  eng::Director* d = eng::Director::getInstance();
  // A still screen stays as the last look found it.
  bool changed = false;
  if (const uint64_t count = d->getChangeCount(); count != lookedAt_) {
    lookedAt_ = count;
    changed = refresh();
  }
  const float x = d->getAxis(eng::PadAxis::LEFT_X), y = d->getAxis(eng::PadAxis::LEFT_Y);
  const float push = std::max(std::fabs(x), std::fabs(y));
  if (push < kStickRest) {
    stickAtRest_ = true;
  } else if (stickAtRest_ && push >= kStickPush) {
    stickAtRest_ = false;
    const FocusMove m = std::fabs(x) >= std::fabs(y) ? (x > 0 ? FocusMove::Right : FocusMove::Left)
                                                     : (y > 0 ? FocusMove::Up : FocusMove::Down);
    changed |= move(m);
  }
  return changed;
}

void FocusRing::draw(eng::Renderer& renderer, const eng::Affine& nodeToWorld, uint8_t opacity) {
  const ButtonSprite* b = focused();
  if (!b || !picture_ || opacity == 0) return;
  const float tw = static_cast<float>(picture_->width());
  const float th = static_cast<float>(picture_->height());
  if (tw <= 2 * kCorner || th <= 2 * kCorner) return;
  // The button's rectangle, grown by the margin, in the frame the ring is
  // drawn in (the scene's own, moved as the scene is).
  const eng::Rect r = sceneRect(b);
  const float x0 = r.getMinX() - kMargin, x1 = r.getMaxX() + kMargin;
  const float y0 = r.getMinY() - kMargin, y1 = r.getMaxY() + kMargin;
  // Nine pieces, corners at their size (smaller on a very small button), the
  // edges stretched; the middle is empty and not drawn.
  const float cx = std::min(kCorner, (x1 - x0) / 2), cy = std::min(kCorner, (y1 - y0) / 2);
  const float xs[4] = {x0, x0 + cx, x1 - cx, x1};
  const float ys[4] = {y0, y0 + cy, y1 - cy, y1};
  const float us[4] = {0, kCorner / tw, 1 - kCorner / tw, 1};
  const float vs[4] = {1, 1 - kCorner / th, kCorner / th, 0};  // v = 0 is the top row
  const eng::Color4B c(255, 255, 255, opacity);
  eng::Vertex v[8 * 4];
  int quads = 0;
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 3; ++i) {
      if (i == 1 && j == 1) continue;
      const eng::Vec2 p[4] = {
          nodeToWorld.apply({xs[i], ys[j]}), nodeToWorld.apply({xs[i + 1], ys[j]}),
          nodeToWorld.apply({xs[i + 1], ys[j + 1]}), nodeToWorld.apply({xs[i], ys[j + 1]})};
      eng::Vertex* q = v + 4 * quads++;
      q[0] = {p[0].x, p[0].y, c, us[i], vs[j]};
      q[1] = {p[1].x, p[1].y, c, us[i + 1], vs[j]};
      q[2] = {p[2].x, p[2].y, c, us[i + 1], vs[j + 1]};
      q[3] = {p[3].x, p[3].y, c, us[i], vs[j + 1]};
    }
  }
  renderer.drawQuads(picture_.get(), v, quads, eng::BlendMode::Normal);
}
