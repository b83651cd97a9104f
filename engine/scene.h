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
  // as values, lists as their lengths.
  virtual void inspectFields(nlohmann::ordered_json& fields) const;
  // True for the fade between two scenes.
  virtual bool isTransition() const { return false; }

 protected:
  Scene();
};

}  // namespace eng
