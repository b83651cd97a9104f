// Stand-ins for the scenes a scene under test leads to: every name in the scene
// table builds a blank scene that remembers its name and argument, so a test
// sees where a button went without building the real scene.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/director.h"
#include "engine/scene.h"
#include "shell/scene_table.h"

namespace gametest {

class StandInScene : public eng::Scene {
 public:
  static StandInScene* create(std::string name, int arg) {
    auto* s = new StandInScene(std::move(name), arg);
    s->autorelease();
    return s;
  }
  const char* className() const override { return "StandInScene"; }
  const std::string& name() const { return name_; }
  int arg() const { return arg_; }

 private:
  StandInScene(std::string name, int arg) : name_(std::move(name)), arg_(arg) {}
  std::string name_;
  int arg_;
};

struct Built {
  std::string name;
  int arg;
  bool operator==(const Built& o) const { return name == o.name && arg == o.arg; }
};

inline std::ostream& operator<<(std::ostream& os, const Built& b) {
  return os << b.name << "(" << b.arg << ")";
}

// Registers a stand-in under every scene name; `onBuild` runs as each is built.
class StandIns {
 public:
  explicit StandIns(std::function<void(const std::string&)> onBuild = {})
      : onBuild_(std::move(onBuild)) {
    SceneTable::clear();
    for (const char* name :
         {SceneName::kGameBegin, SceneName::kHomeScene, SceneName::kChooseGameType,
          SceneName::kChooseMapScene, SceneName::kChooseCharacterScene, SceneName::kShopScene,
          SceneName::kGameScene, SceneName::kHelpScene, SceneName::kGameEnd,
          SceneName::kScoreBoardScene}) {
      std::string n = name;
      SceneTable::add(n, [this, n](int arg) -> eng::Scene* {
        built_.push_back({n, arg});
        if (onBuild_) onBuild_(n);
        return StandInScene::create(n, arg);
      });
    }
  }
  ~StandIns() { SceneTable::clear(); }
  StandIns(const StandIns&) = delete;
  StandIns& operator=(const StandIns&) = delete;

  const std::vector<Built>& built() const { return built_; }

  // The stand-in running now (after its fade), or null.
  static StandInScene* running() {
    return dynamic_cast<StandInScene*>(eng::Director::getInstance()->getRunningScene());
  }

 private:
  std::function<void(const std::string&)> onBuild_;
  std::vector<Built> built_;
};

}  // namespace gametest
