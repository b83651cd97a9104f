// A scene that records every purchase result it is handed and the thread it
// was handed on. Header-only, so the JVM test can use it against the game's
// shared library too.
#pragma once

#include <thread>
#include <utility>
#include <vector>

#include "shell/eg_scene.h"

namespace gametest {

class PurchaseScene : public EGScene {
 public:
  static PurchaseScene* create() {
    auto* s = new PurchaseScene();
    s->autorelease();
    return s;
  }
  void onSMSResultCallback(int a, int b) override {
    results.emplace_back(a, b);
    threads.push_back(std::this_thread::get_id());
  }
  std::vector<std::pair<int, int>> results;
  std::vector<std::thread::id> threads;

 protected:
  PurchaseScene() = default;
};

}  // namespace gametest
