// The scenes by name. A scene starts another through this table, so scenes that
// lead into each other (the battle and the menus) never include each other;
// the shell knows the names and game/ registers the factories.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace eng {
class Scene;
}

namespace SceneName {
inline constexpr const char* kGameBegin = "GameBegin";
inline constexpr const char* kHomeScene = "HomeScene";
inline constexpr const char* kChooseGameType = "ChooseGameType";
inline constexpr const char* kChooseMapScene = "ChooseMapScene";
inline constexpr const char* kChooseCharacterScene = "ChooseCharacterScene";
inline constexpr const char* kShopScene = "ShopScene";
inline constexpr const char* kGameScene = "GameScene";
inline constexpr const char* kHelpScene = "HelpScene";
inline constexpr const char* kGameEnd = "GameEnd";
// The desktop's board of the best free-play runs.
inline constexpr const char* kScoreBoardScene = "ScoreBoardScene";
}  // namespace SceneName

class SceneTable {
 public:
  // Builds the scene; the argument is the map number for the scenes that take
  // one and is ignored by the others.
  using Factory = std::function<eng::Scene*(int arg)>;

  // A later registration under the same name replaces the earlier one.
  static void add(const std::string& name, Factory factory);
  static bool has(const std::string& name);
  // Registered names, sorted.
  static std::vector<std::string> names();
  // Forgets every factory (tests).
  static void clear();

  // The new scene, or null after one line on stderr when nothing is registered
  // under `name`.
  static eng::Scene* build(const std::string& name, int arg = 1);
  // Replaces the running scene with the named one under a fade. An unknown name
  // logs one line and leaves the running scene as it is; returns whether a
  // scene was started.
  static bool replaceWithFade(const std::string& name, int arg = 1, float seconds = 0.5f);
};
