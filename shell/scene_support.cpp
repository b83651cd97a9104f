/*
 * Gives scenes their shared helpers for key releases, button feedback, overlays, numbered names
 * and dump fields. The back-key listener is a filter over listenForKeyRelease, so both register
 * with the director's dispatcher in the same way. No state is kept here.
 */
#include "shell/scene_support.h"

#include <cstdio>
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

void coverFrame(eng::Node* node) {
  // A sprite draws its whole picture over its content size; children keep
  // the frame's coordinates.
  node->setContentSize(eng::Size(480, 800));
  // (240, 400) is half of 480 x 800, the centre when the node's anchor is its middle and its
  // parent starts at the frame's corner.
  node->setPosition(240, 400);
}

eng::EventListenerKeyboard* listenForKeyRelease(
    eng::Node* scene, std::function<void(eng::KeyCode, eng::Event*)> handler) {
  auto* listener = eng::EventListenerKeyboard::create();
  listener->onKeyReleased = std::move(handler);
  eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
      listener, scene);
  return listener;
}

eng::EventListenerKeyboard* listenForBackKey(eng::Node* scene, std::function<void()> onBack) {
  return listenForKeyRelease(scene, [onBack = std::move(onBack)](eng::KeyCode code, eng::Event*) {
    if (code == eng::KeyCode::KEY_BACK) onBack();
  });
}

std::string format(const char* pattern, int a) {
  // Holds 63 characters and the terminator; snprintf cuts a longer result.
  char text[64];
  std::snprintf(text, sizeof text, pattern, a);
  return text;
}

std::string format(const char* pattern, int a, int b) {
  char text[64];
  std::snprintf(text, sizeof text, pattern, a, b);
  return text;
}

nlohmann::ordered_json nodeField(const eng::Node* node) {
  if (!node) return nullptr;
  return node->className();
}

}  // namespace SceneSupport
