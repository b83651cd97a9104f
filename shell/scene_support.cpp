#include "shell/scene_support.h"

#include <utility>

#include "engine/action.h"
#include "engine/director.h"
#include "engine/event.h"
#include "engine/node.h"

namespace SceneSupport {

void pulse(eng::Node* node) {
  node->runAction(
      eng::Sequence::create(eng::ScaleTo::create(0.1f, 1.1f), eng::ScaleTo::create(0.1f, 1.0f)));
}

eng::EventListenerKeyboard* listenForBackKey(eng::Node* scene, std::function<void()> onBack) {
  auto* listener = eng::EventListenerKeyboard::create();
  listener->onKeyReleased = [onBack = std::move(onBack)](eng::KeyCode code, eng::Event*) {
    if (code == eng::KeyCode::KEY_BACK) onBack();
  };
  eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
      listener, scene);
  return listener;
}

nlohmann::ordered_json nodeField(const eng::Node* node) {
  if (!node) return nullptr;
  return node->className();
}

}  // namespace SceneSupport
