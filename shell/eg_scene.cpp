#include "shell/eg_scene.h"

#include <cstdio>
#include <utility>

#include "engine/audio.h"
#include "engine/director.h"
#include "engine/settings_store.h"
#include "engine/verbose.h"
#include "shell/coins.h"
#include "shell/scene_support.h"
#include "shell/settings_keys.h"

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

void EGScene::onSMSResultCallback(int, int b) { creditStoredCoins(b); }

void EGScene::creditStoredCoins(int coins) {
  Settings::userCoint.set(Coins::add(Settings::userCoint.get(), coins));
}

void EGScene::addLayer(eng::Node* layer) {
  layer_ = layer;
  addChild(layer, 0);
}

void EGScene::registerBackPressed() {
  SceneSupport::listenForBackKey(this, [this] { onBackPressed(); });
}

eng::EventListenerKeyboard* EGScene::listenForKeyRelease(
    std::function<void(eng::KeyCode, eng::Event*)> handler) {
  return SceneSupport::listenForKeyRelease(this, std::move(handler));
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
  if (b < 0) {
    // A purchase never takes coins away; whatever sent this, nothing is credited.
    std::fprintf(stderr, "purchase: refused a result of %d coins: a purchase cannot be negative\n",
                 b);
    return;
  }
  eng::Scene* running = eng::Director::getInstance()->getRunningScene();
  // During a fade the scene coming in is the one the player is going to.
  if (auto* fade = dynamic_cast<eng::TransitionFade*>(running)) running = fade->getInScene();
  auto* scene = dynamic_cast<EGScene*>(running);
  if (eng::isVerbose())
    std::fprintf(stderr, "purchase: %d coins to %s\n", b,
                 scene ? scene->className() : "the stored coins");
  if (scene)
    scene->onSMSResultCallback(a, b);
  else
    creditStoredCoins(b);
}

nlohmann::ordered_json EGScene::nodeField(const eng::Node* node) {
  return SceneSupport::nodeField(node);
}

void EGScene::inspectFields(nlohmann::ordered_json& fields) const {
  eng::Scene::inspectFields(fields);
  fields["layer"] = nodeField(layer_);
}
