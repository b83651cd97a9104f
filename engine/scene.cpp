#include "engine/scene.h"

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

void Scene::inspectFields(nlohmann::ordered_json&) const {}

}  // namespace eng
