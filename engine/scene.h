// A scene: the root of what the director runs. Anchor (0, 0), content size of
// the design frame.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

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

  // Keep the first children that draw the same thing frame after frame (a
  // backdrop, still buttons and captions) as one picture of the window's
  // pixels, made again only when one of them draws something else, and draw
  // the rest over it: the same frame for fewer pixels. For scenes whose first
  // child is an opaque picture over the whole frame (else the scene draws as
  // usual); only on renderers that say it pays (mainTargetMapping).
  void setKeepsStillStart(bool keep);
  void visit(Renderer& renderer, const Affine& parentToWorld, uint8_t parentOpacity) override;
  // How many children the kept picture shows now (0: none); for tests.
  size_t stillChildrenKept() const;

 protected:
  Scene();

 private:
  struct StillStart;
  RefPtr<Node> focused_;
  std::shared_ptr<StillStart> still_;
};

}  // namespace eng
