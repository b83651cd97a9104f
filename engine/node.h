// The scene-graph node: geometry, children, draw order, and the hooks by which
// the scheduler, the action manager and the event dispatcher find it.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/ref.h"
#include "engine/types.h"

namespace eng {

class Action;
class Renderer;
class Scene;

class Node : public Ref {
 public:
  static Node* create();
  ~Node() override;

  // Our class name as the harness prints it ("Node", "Sprite", "Label", ...).
  virtual const char* className() const { return "Node"; }

  // --- geometry ---
  virtual void setPosition(Vec2 p);
  void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
  Vec2 getPosition() const { return position_; }
  float getPositionX() const { return position_.x; }
  float getPositionY() const { return position_.y; }
  void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
  void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }

  // Normalised: (0,0) lower left of the content, (1,1) upper right.
  virtual void setAnchorPoint(Vec2 a);
  Vec2 getAnchorPoint() const { return anchor_; }
  Vec2 getAnchorPointInPoints() const {
    return {anchor_.x * contentSize_.width, anchor_.y * contentSize_.height};
  }

  virtual void setContentSize(Size s);
  Size getContentSize() const { return contentSize_; }

  virtual void setScale(float s);
  void setScale(float sx, float sy);
  virtual void setScaleX(float sx);
  virtual void setScaleY(float sy);
  float getScaleX() const { return scaleX_; }
  float getScaleY() const { return scaleY_; }
  // The uniform scale: the x scale (buttons pulse around it).
  float getScale() const { return scaleX_; }

  // Degrees, clockwise.
  virtual void setRotation(float degrees);
  float getRotation() const { return rotation_; }

  virtual void setOpacity(uint8_t o) { opacity_ = o; }
  uint8_t getOpacity() const { return opacity_; }
  virtual void setColor(Color3B c) { color_ = c; }
  Color3B getColor() const { return color_; }

  virtual void setVisible(bool v) { visible_ = v; }
  bool isVisible() const { return visible_; }

  // --- identity ---
  void setTag(int t) { tag_ = t; }
  int getTag() const { return tag_; }
  void setName(const std::string& n) { name_ = n; }
  const std::string& getName() const { return name_; }

  // --- tree ---
  // Draw order: lower z first; equal z in the order children were added (or
  // last given a z). Children below 0 are drawn before their parent.
  virtual void addChild(Node* child);
  virtual void addChild(Node* child, int localZOrder);
  virtual void addChild(Node* child, int localZOrder, int tag);
  void setLocalZOrder(int z);
  int getLocalZOrder() const { return z_; }
  Node* getParent() const { return parent_; }
  const std::vector<Node*>& getChildren() const { return children_; }
  size_t getChildrenCount() const { return children_.size(); }
  // The children as they are drawn: by z, equal z in arrival order. A copy, so
  // it is safe while the tree changes.
  std::vector<Node*> getChildrenInDrawOrder() const;
  // Calls fn on this node and its subtree in the order they are drawn:
  // children below 0, the node, the rest.
  void visitInDrawOrder(const std::function<void(Node*)>& fn);
  Node* getChildByTag(int tag) const;
  Node* getChildByName(const std::string& name) const;
  // Clean-up stops the node's actions, timers and listeners, and its children's.
  void removeFromParent() { removeFromParentAndCleanup(true); }
  void removeFromParentAndCleanup(bool cleanup);
  virtual void removeChild(Node* child, bool cleanup = true);
  void removeChildByTag(int tag, bool cleanup = true);
  virtual void removeAllChildren() { removeAllChildrenWithCleanup(true); }
  void removeAllChildrenWithCleanup(bool cleanup);
  // The scene this node is attached under, or null.
  Scene* getScene() const;

  // --- transforms ---
  // Maps this node's own space (origin at the lower left of its content) into
  // the parent's space.
  Affine getNodeToParentTransform() const;
  Affine getNodeToWorldTransform() const;
  Affine getWorldToNodeTransform() const;
  Vec2 convertToNodeSpace(Vec2 worldPoint) const;
  // Relative to the anchor point.
  Vec2 convertToNodeSpaceAR(Vec2 worldPoint) const;
  Vec2 convertToWorldSpace(Vec2 nodePoint) const;
  Vec2 convertToWorldSpaceAR(Vec2 nodePoint) const;
  // The content rectangle transformed into the parent's space (axis aligned).
  Rect getBoundingBox() const;

  // --- lifecycle ---
  // Called when the node joins / leaves a running scene (recursively).
  virtual void onEnter();
  virtual void onExit();
  bool isRunning() const { return running_; }
  // Stops actions, timers and listeners of this node and its children.
  virtual void cleanup();

  // --- actions (engine/action.h) ---
  Action* runAction(Action* action);
  void stopAllActions();
  void stopAction(Action* action);
  void stopActionByTag(int tag);
  Action* getActionByTag(int tag) const;
  size_t getNumberOfRunningActions() const;

  // --- scheduling (engine/scheduler.h) ---
  // update(dt) every frame while the node is active.
  void scheduleUpdate();
  void unscheduleUpdate();
  virtual void update(float dt);
  // An interval timer, identified by key on this node. interval 0 fires every
  // frame. repeat is the number of extra firings (kRepeatForever for no end);
  // delay is waited before the first firing instead of the interval.
  static constexpr unsigned kRepeatForever = 0xFFFFFFFEu;
  void schedule(const std::function<void(float)>& fn, float interval, const std::string& key,
                unsigned repeat = kRepeatForever, float delay = 0.0f);
  void scheduleOnce(const std::function<void(float)>& fn, float delay, const std::string& key);
  // Every frame, as a timer of interval 0 under `key`: fn looks at the scene
  // and says whether it changed anything drawn. Only then does the frame count
  // as changed, so a still screen that runs a check is not drawn again.
  void scheduleCheck(const std::function<bool()>& fn, const std::string& key);
  void unschedule(const std::string& key);
  bool isScheduled(const std::string& key) const;
  void unscheduleAllCallbacks();

  // Pausing stops this node's timers, actions and event listeners together
  // (not its children's); resume restarts all three.
  virtual void pause();
  virtual void resume();
  bool isPaused() const { return paused_; }
  // Timers, actions and listeners run only while this is true.
  bool isActive() const { return running_ && !paused_; }

  // --- drawing ---
  // Draws children below 0, then itself, then the rest, if visible.
  virtual void visit(Renderer& renderer, const Affine& parentToWorld, uint8_t parentOpacity);
  virtual void draw(Renderer& renderer, const Affine& nodeToWorld, uint8_t displayedOpacity);

  // --- harness ---
  // Fills the harness description of this node and its subtree (class, name,
  // geometry, ..., then inspectExtra's keys, then children).
  void describe(nlohmann::ordered_json& out) const;
  // Class-specific keys: "picture" for sprites, "text" for labels, "percent"
  // for bars, a game sprite's own data members.
  virtual void inspectExtra(nlohmann::ordered_json& out) const;
  // The file the node's picture was made or last changed from; "" if none.
  virtual std::string pictureName() const { return ""; }
  // Nodes that act as push buttons answer true; the harness's "press" looks for them.
  virtual bool isPushButton() const { return false; }

  // Order among siblings of equal z; engine-internal.
  uint64_t arrivalOrder() const { return arrival_; }

 protected:
  Node();
  void sortChildrenIfNeeded();

  Vec2 position_;
  Vec2 anchor_;
  Size contentSize_;
  float scaleX_ = 1, scaleY_ = 1;
  float rotation_ = 0;
  uint8_t opacity_ = 255;
  Color3B color_;
  bool visible_ = true;
  int z_ = 0;
  int tag_ = 0;
  std::string name_;
  Node* parent_ = nullptr;
  std::vector<Node*> children_;  // retained
  bool childrenDirty_ = false;
  bool running_ = false;
  bool paused_ = false;
  uint64_t arrival_ = 0;
};

}  // namespace eng
