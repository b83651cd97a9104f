// The base of the scenes that need a back key, sound operations or a purchase
// result (the battle, character, shop and home scenes).
#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <string>

#include "engine/event.h"
#include "engine/scene.h"

class EGScene : public eng::Scene {
 public:
  static EGScene* create();
  const char* className() const override { return "EGScene"; }

  virtual void onBackPressed() {}
  virtual void pauseGame() {}
  // Plays the effect once: no loop, pitch 1, pan 0, gain 1.
  virtual void playSound(const std::string& file);
  // Plays through the one-argument form, so overrides apply, only while the
  // boolean setting `key` is on (default on).
  virtual void playSound(const std::string& file, const std::string& key);
  // A completed purchase from the host; b is the coins bought. Here the coins
  // are added to the stored balance, so that the next scene shows them (the
  // home scene and the shop take just that); the character scene shows the
  // new balance too, and the battle adds them to its own running count.
  virtual void onSMSResultCallback(int a, int b);

  void addLayer(eng::Node* layer);
  eng::Node* getLayer() const { return layer_; }

  // Release of the back key calls onBackPressed(); other keys are ignored. The
  // listener lives as long as the scene.
  void registerBackPressed();

  // The host's purchase result, from any thread. It is handed over on the main
  // loop before the next frame, once, to the scene running then if that is an
  // EGScene, or during a fade to the EGScene coming in. With no such scene (none,
  // a plain scene) the coins go straight to the stored balance: paid coins are
  // never dropped. A negative amount is refused with one line on stderr.
  static void postPurchaseResult(int a, int b);
  // Main loop only: hands the result over now.
  static void deliverPurchaseResult(int a, int b);
  // Hears of every result at the moment it is handed over, whether a scene
  // takes it or not (a recording of the run); null for none.
  static void setPurchaseWatcher(std::function<void(int, int)> watcher);

  void inspectFields(nlohmann::ordered_json& fields) const override;

 protected:
  EGScene() = default;
  // Registers a key-release handler at scene-graph priority, tied to this scene
  // so it goes with it; returns the listener.
  eng::EventListenerKeyboard* listenForKeyRelease(
      std::function<void(eng::KeyCode, eng::Event*)> handler);
  // Node fields as the harness shows them: the node's class, or null.
  static nlohmann::ordered_json nodeField(const eng::Node* node);

 private:
  // Adds coins to the stored balance, held at the top of the range.
  static void creditStoredCoins(int coins);

  // Owned by the scene graph; only a handle.
  eng::Node* layer_ = nullptr;
};
