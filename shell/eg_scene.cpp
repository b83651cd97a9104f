#include "shell/eg_scene.h"

#include <utility>

#include "engine/audio.h"
#include "engine/director.h"
#include "engine/settings_store.h"

EGScene* EGScene::create() {
  auto* scene = new EGScene();
  scene->autorelease();
  return scene;
}

void EGScene::playSound(const std::string& file) {
  eng::AudioEngine::getInstance()->playEffect(file, false, 1.0f, 0.0f, 1.0f);
}

void EGScene::playSound(const std::string& file, const std::string& key) {
  if (eng::SettingsStore::getInstance()->getBoolForKey(key, true)) playSound(file);
}

void EGScene::onSMSResultCallback(int, int) {}

void EGScene::addLayer(eng::Node* layer) {
  layer_ = layer;
  addChild(layer, 0);
}

void EGScene::registerBackPressed() {
  listenForKeyRelease([this](eng::KeyCode code, eng::Event*) {
    if (code == eng::KeyCode::KEY_BACK) onBackPressed();
  });
}

eng::EventListenerKeyboard* EGScene::listenForKeyRelease(
    std::function<void(eng::KeyCode, eng::Event*)> handler) {
  auto* listener = eng::EventListenerKeyboard::create();
  listener->onKeyReleased = std::move(handler);
  eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
      listener, this);
  return listener;
}

void EGScene::postPurchaseResult(int a, int b) {
  // The host may call from any thread; the scene is only touched on the main
  // loop, and only the scene running at delivery time gets it.
  eng::Director::getInstance()->runOnMainThread([a, b] { deliverPurchaseResult(a, b); });
}

namespace {
std::function<void(int, int)>& purchaseWatcher() {
  static std::function<void(int, int)> w;
  return w;
}
}  // namespace

void EGScene::setPurchaseWatcher(std::function<void(int, int)> watcher) {
  purchaseWatcher() = std::move(watcher);
}

void EGScene::deliverPurchaseResult(int a, int b) {
  if (purchaseWatcher()) purchaseWatcher()(a, b);
  auto* scene = dynamic_cast<EGScene*>(eng::Director::getInstance()->getRunningScene());
  if (scene) scene->onSMSResultCallback(a, b);
}

nlohmann::ordered_json EGScene::nodeField(const eng::Node* node) {
  if (!node) return nullptr;
  return node->className();
}

void EGScene::inspectFields(nlohmann::ordered_json& fields) const {
  eng::Scene::inspectFields(fields);
  fields["layer"] = nodeField(layer_);
}
