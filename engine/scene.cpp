#include "engine/scene.h"

#include <nlohmann/json.hpp>

#include "engine/bmfont.h"
#include "engine/director.h"

namespace eng {

Scene::Scene() {
  anchor_ = Vec2(0, 0);
  contentSize_ = Director::getInstance()->getVisibleSize();
}

Scene* Scene::create() {
  auto* s = new Scene();
  s->autorelease();
  return s;
}

void Scene::inspectFields(nlohmann::ordered_json& fields) const {
  const Node* f = focused_.get();
  if (!f) {
    fields["focus"] = nullptr;
    return;
  }
  fields["focus"] = sanitizeUtf8(f->getName().empty() ? f->pictureName() : f->getName());
}

void Scene::cleanup() {
  focused_.reset();
  Node::cleanup();
}

}  // namespace eng
