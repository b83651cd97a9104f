// A test card made only of engine pieces: pictures, a render texture, a
// bitmap-font label, a bar, push buttons, a timer, touch and key listeners. The
// harness scenarios and the first windowed check run it; it needs nothing from
// the game's content (its pictures live in tests/data/test_card).
#pragma once

#include <nlohmann/json.hpp>

#include <thread>

#include "engine/application.h"
#include "engine/scene.h"

namespace eng {

class Label;
class ProgressTimer;
class Sprite;

class TestCardScene : public Scene {
 public:
  static TestCardScene* create();
  const char* className() const override { return "TestCardScene"; }
  void inspectFields(nlohmann::ordered_json& fields) const override;

  // A purchase result, on the main loop.
  void onPurchase(int a, int b);
  // Routes a purchase result from any thread to the running test card.
  static void deliverPurchase(int a, int b);

  int backPresses() const { return backPresses_; }
  int touches() const { return touches_; }
  int buttonPresses() const { return buttonPresses_; }

 private:
  TestCardScene() = default;
  void build();
  void refresh();

  Sprite* mover_ = nullptr;
  Label* counter_ = nullptr;
  ProgressTimer* bar_ = nullptr;
  int touches_ = 0;
  int moves_ = 0;
  int backPresses_ = 0;
  int otherKeys_ = 0;
  int buttonPresses_ = 0;
  int ticks_ = 0;
  int purchases_ = 0;
  int lastPurchaseA_ = 0;
  int lastPurchaseB_ = 0;
  bool purchasesOnMainThread_ = true;
  float lastTouchX_ = 0, lastTouchY_ = 0;
  std::thread::id mainThread_;
};

// Opens the window (unless a view is there already) and runs the test card,
// with background music, pausing and resuming like a game would.
class TestCardApplication : public Application {
 public:
  bool applicationDidFinishLaunching() override;
  void applicationDidEnterBackground() override;
  void applicationWillEnterForeground() override;
};

}  // namespace eng
