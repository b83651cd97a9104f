/*
 * Keeps a tree of nodes and sends entering, leaving, drawing and description down through it. A
 * parent holds one reference to each child, while parent_ is a bare back pointer that is cleared
 * when the link ends. Adding a child or changing its z marks the parent's list dirty, and the sort
 * waits until the next visit. Transforms are not cached: they are computed on request from
 * position, anchor, size, scale and rotation, then multiplied up the parent chain.
 */
#include "engine/node.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/bmfont.h"
#include "engine/scene.h"

namespace eng {

namespace {

// Shared by every node so that "arrived later" is well defined across parents.
uint64_t g_arrival = 0;

// Draw order among siblings: z, then arrival. (z, arrival) is unique per
// child, so a plain sort is stable in effect.
bool drawsBefore(const Node* l, const Node* r) {
  if (l->getLocalZOrder() != r->getLocalZOrder()) return l->getLocalZOrder() < r->getLocalZOrder();
  return l->arrivalOrder() < r->arrivalOrder();
}

}  // namespace

Node::Node() = default;

// Sorts a copy and leaves children_ and its dirty flag alone, so a const caller can ask at any
// time.
std::vector<Node*> Node::getChildrenInDrawOrder() const {
  std::vector<Node*> order = children_;
  std::sort(order.begin(), order.end(), drawsBefore);
  return order;
}

void Node::visitInDrawOrder(const std::function<void(Node*)>& fn) {
  std::vector<Node*> kids = getChildrenInDrawOrder();
  size_t i = 0;
  for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i) kids[i]->visitInDrawOrder(fn);
  fn(this);
  for (; i < kids.size(); ++i) kids[i]->visitInDrawOrder(fn);
}

Node* Node::create() {
  Node* n = new Node();
  n->autorelease();
  return n;
}

// Someone else may still hold a reference to a child, so its back pointer is cleared before the
// release. No exit or clean-up hooks run here.
Node::~Node() {
  for (Node* child : children_) {
    child->parent_ = nullptr;
    child->release();
  }
  children_.clear();
}

// --- geometry ---

void Node::setPosition(Vec2 p) { position_ = p; }
void Node::setAnchorPoint(Vec2 a) { anchor_ = a; }
void Node::setContentSize(Size s) { contentSize_ = s; }
void Node::setScale(float s) { scaleX_ = scaleY_ = s; }
// Goes through the virtual per-axis setters, so an override of those sees the change; the
// one-argument form writes both fields directly.
void Node::setScale(float sx, float sy) {
  setScaleX(sx);
  setScaleY(sy);
}
void Node::setScaleX(float sx) { scaleX_ = sx; }
void Node::setScaleY(float sy) { scaleY_ = sy; }
void Node::setRotation(float degrees) { rotation_ = degrees; }

// --- tree ---

void Node::addChild(Node* child) {
  if (child) addChild(child, child->z_, child->tag_);
}

void Node::addChild(Node* child, int localZOrder) {
  if (child) addChild(child, localZOrder, child->tag_);
}

void Node::addChild(Node* child, int localZOrder, int tag) {
  if (!child || child == this) return;
  if (child->parent_) {
    // Adding a node that already has a parent would leave it in two child
    // lists; refuse instead.
    std::fprintf(stderr, "eng::Node: addChild of a node that already has a parent\n");
    return;
  }
  // A child without a parent can still be the root above this node, so the whole chain upward is
  // checked.
  for (const Node* p = this; p; p = p->parent_) {
    if (p == child) return;  // would make a cycle
  }
  // This reference is given back by removeChild, removeAllChildrenWithCleanup or the destructor.
  child->retain();
  child->parent_ = this;
  child->z_ = localZOrder;
  child->tag_ = tag;
  child->arrival_ = ++g_arrival;
  children_.push_back(child);
  childrenDirty_ = true;
  // Comes last, so that onEnter finds the parent, z and tag already in place.
  if (running_) child->onEnter();
}

void Node::setLocalZOrder(int z) {
  // Setting the same z keeps the node's place. A real change makes it the latest arrival: with A
  // and B both at 0, moving A to 1 and back to 0 leaves A drawn after B.
  if (z == z_) return;
  z_ = z;
  arrival_ = ++g_arrival;
  if (parent_) parent_->childrenDirty_ = true;
}

// With duplicate tags the first in children_ wins, and a sort can change which one that is. Tags
// start at 0, so asking for 0 finds the first untagged child.
Node* Node::getChildByTag(int tag) const {
  for (Node* c : children_) {
    if (c->tag_ == tag) return c;
  }
  return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
  for (Node* c : children_) {
    if (c->name_ == name) return c;
  }
  return nullptr;
}

void Node::removeFromParentAndCleanup(bool cleanup) {
  if (parent_) parent_->removeChild(this, cleanup);
}

void Node::removeChild(Node* child, bool cleanup) {
  if (!child || child->parent_ != this) return;
  auto it = std::find(children_.begin(), children_.end(), child);
  // An exit hook may remove the same child again. It is then already out of the list while parent_
  // is still set, and stopping here prevents a second release.
  if (it == children_.end()) return;
  // Keep the child alive through its exit hooks, which may run game code.
  child->retain();
  children_.erase(it);
  if (child->running_) child->onExit();
  // Without clean-up, actions, timers and listeners stay registered, so the node can be added
  // again with them.
  if (cleanup) child->cleanup();
  child->parent_ = nullptr;
  child->release();  // the parent's reference
  child->release();  // ours
}

void Node::removeChildByTag(int tag, bool cleanup) {
  if (Node* c = getChildByTag(tag)) removeChild(c, cleanup);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
  std::vector<Node*> kids;
  // Emptying the list first keeps the loop steady while hooks run: a child added by a hook lands
  // in children_ and stays.
  kids.swap(children_);
  for (Node* c : kids) {
    if (c->running_) c->onExit();
    if (cleanup) c->cleanup();
    c->parent_ = nullptr;
    c->release();
  }
}

Scene* Node::getScene() const {
  const Node* n = this;
  while (n->parent_) n = n->parent_;
  // Null when the topmost node is not a Scene, as in a detached subtree; a Scene returns itself.
  return dynamic_cast<Scene*>(const_cast<Node*>(n));
}

void Node::sortChildrenIfNeeded() {
  if (!childrenDirty_) return;
  std::sort(children_.begin(), children_.end(), drawsBefore);
  childrenDirty_ = false;
}

// --- transforms ---

Affine Node::getNodeToParentTransform() const {
  // translate(position) * rotate(clockwise) * scale * translate(-anchor)
  float cs = 1, sn = 0;
  if (rotation_ != 0) {
    // The constant is pi / 180. At 90 degrees cs is about 0 and sn is 1, so the point (1, 0) maps
    // to (0, -1): clockwise with y pointing up.
    const float rad = rotation_ * 0.017453292519943295f;
    cs = std::cos(rad);
    sn = std::sin(rad);
  }
  Affine m;
  m.a = cs * scaleX_;
  m.b = -sn * scaleX_;
  m.c = sn * scaleY_;
  m.d = cs * scaleY_;
  const Vec2 ap = getAnchorPointInPoints();
  // The translation is chosen so that the anchor point lands on position_. Size 100x50, anchor
  // (0.5, 0.5), scale 2 and position (200, 100) give tx = 200 - 100 = 100 and ty = 100 - 50 = 50.
  m.tx = position_.x - (m.a * ap.x + m.c * ap.y);
  m.ty = position_.y - (m.b * ap.x + m.d * ap.y);
  return m;
}

Affine Node::getNodeToWorldTransform() const {
  Affine m = getNodeToParentTransform();
  // Each ancestor multiplies from the left, so the innermost transform is applied to a point
  // first.
  for (const Node* p = parent_; p; p = p->parent_) m = p->getNodeToParentTransform() * m;
  return m;
}

Affine Node::getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }

Vec2 Node::convertToNodeSpace(Vec2 worldPoint) const {
  return getWorldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToNodeSpaceAR(Vec2 worldPoint) const {
  return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}

Vec2 Node::convertToWorldSpace(Vec2 nodePoint) const {
  return getNodeToWorldTransform().apply(nodePoint);
}

Vec2 Node::convertToWorldSpaceAR(Vec2 nodePoint) const {
  return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}

Rect Node::getBoundingBox() const {
  const Affine m = getNodeToParentTransform();
  const float w = contentSize_.width, h = contentSize_.height;
  // All four corners are needed because rotation or a negative scale can make any of them the
  // extreme. A 100x50 node turned 90 degrees about a (0, 0) anchor at the origin spans x 0 to 50
  // and y -100 to 0.
  const Vec2 p[4] = {m.apply({0, 0}), m.apply({w, 0}), m.apply({w, h}), m.apply({0, h})};
  float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
  for (int i = 1; i < 4; ++i) {
    minX = std::min(minX, p[i].x);
    maxX = std::max(maxX, p[i].x);
    minY = std::min(minY, p[i].y);
    maxY = std::max(maxY, p[i].y);
  }
  return Rect(minX, minY, maxX - minX, maxY - minY);
}

// --- lifecycle ---

void Node::onEnter() {
  // Set before the loop, so a child added by a hook enters through addChild; the running_ test
  // below then keeps it from entering twice.
  running_ = true;
  // Index loop: an onEnter may add children, which then enter themselves.
  for (size_t i = 0; i < children_.size(); ++i) {
    Node* c = children_[i];
    if (!c->running_) c->onEnter();
  }
}

void Node::onExit() {
  // Cleared first, so a child added during the exit hooks is not entered.
  running_ = false;
  for (size_t i = 0; i < children_.size(); ++i) {
    Node* c = children_[i];
    if (c->running_) c->onExit();
  }
}

// --- drawing ---

void Node::visit(Renderer& renderer, const Affine& parentToWorld, uint8_t parentOpacity) {
  if (!visible_) return;
  // Must precede the loops: they split the list at the first child whose z is not negative, which
  // needs sorted order. A hidden node returns earlier and its sort stays pending.
  sortChildrenIfNeeded();
  const Affine world = parentToWorld * getNodeToParentTransform();
  // Opacity does not cascade to children; parentOpacity is a whole-subtree
  // factor (the fade between scenes), handed down unchanged.
  const uint8_t shown = parentOpacity == 255
                            ? opacity_
                            : static_cast<uint8_t>((opacity_ * parentOpacity + 127) / 255);
  size_t i = 0;
  for (; i < children_.size() && children_[i]->z_ < 0; ++i) {
    children_[i]->visit(renderer, world, parentOpacity);
  }
  // The opacity passed here is rounded to the nearest step: 200 under a factor of 128 gives (25600
  // + 127) / 255 = 100.
  draw(renderer, world, shown);
  for (; i < children_.size(); ++i) children_[i]->visit(renderer, world, parentOpacity);
}

void Node::draw(Renderer&, const Affine&, uint8_t) {}

// --- harness ---

void Node::describe(nlohmann::ordered_json& out) const {
  // The anchor-relative origin is the anchor point itself, so sceneX and sceneY tell where
  // position_ falls in the root's space.
  const Vec2 scenePos = convertToWorldSpaceAR(Vec2(0, 0));
  out = nlohmann::ordered_json::object();
  out["class"] = className();
  // nlohmann's dump throws on invalid UTF-8 by default, so text is cleaned before it goes in.
  out["name"] = sanitizeUtf8(name_);
  out["picture"] = sanitizeUtf8(pictureName());
  out["x"] = shortestDouble(position_.x);
  out["y"] = shortestDouble(position_.y);
  out["sceneX"] = shortestDouble(scenePos.x);
  out["sceneY"] = shortestDouble(scenePos.y);
  out["w"] = shortestDouble(contentSize_.width);
  out["h"] = shortestDouble(contentSize_.height);
  out["anchorX"] = shortestDouble(anchor_.x);
  out["anchorY"] = shortestDouble(anchor_.y);
  out["scaleX"] = shortestDouble(scaleX_);
  out["scaleY"] = shortestDouble(scaleY_);
  out["rotation"] = shortestDouble(rotation_);
  out["opacity"] = opacity_;
  out["visible"] = visible_;
  out["z"] = z_;
  out["tag"] = tag_;
  out["actions"] = getNumberOfRunningActions();
  out["paused"] = paused_;
  // ordered_json keeps insertion order, so the extra keys come after the common ones and before
  // the children.
  inspectExtra(out);
  nlohmann::ordered_json kids = nlohmann::ordered_json::array();
  for (const Node* c : getChildrenInDrawOrder()) {
    nlohmann::ordered_json child;
    c->describe(child);
    kids.push_back(std::move(child));
  }
  out["children"] = std::move(kids);
}

void Node::inspectExtra(nlohmann::ordered_json&) const {}

}  // namespace eng
