// A scene: the root of what the director runs. Anchor (0, 0), content size of
// the design frame.
#pragma once

#include "engine/node.h"

namespace eng {

class Scene : public Node {
 public:
  static Scene* create();
  const char* className() const override { return "Scene"; }
  // The scene's own data members for the harness's "fields", by name: scalars
  // as values, lists as their lengths. The base gives "focus".
  virtual void inspectFields(nlohmann::ordered_json& fields) const;
  // The push button the keys act on, set by the game; the harness names it as
  // "focus" (its node name, else its picture), null for none. Kept alive until
  // the game sets another or the scene is cleaned up.
  void setFocusedNode(Node* node) { focused_ = RefPtr<Node>(node); }
  Node* getFocusedNode() const { return focused_.get(); }
  void cleanup() override;
  // True for the fade between two scenes.
  virtual bool isTransition() const { return false; }

 protected:
  Scene();

 private:
  RefPtr<Node> focused_;
};

}  // namespace eng
