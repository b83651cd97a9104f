// Every scene the game can start by name. A scene of one layer starts a scene
// of another through SceneTable, so this is the one place that knows them all:
// add a line here for each new scene.
#include "game/scenes.h"

#include "battle/game_scene.h"
#include "menus/game_begin.h"
#include "menus/home_scene.h"
#include "shell/scene_table.h"

void registerScenes() {
  SceneTable::add(SceneName::kGameBegin, [](int) -> eng::Scene* { return GameBegin::scene(); });
  SceneTable::add(SceneName::kHomeScene, [](int) -> eng::Scene* { return HomeScene::scene(); });
  SceneTable::add(SceneName::kGameScene, [](int) -> eng::Scene* { return GameScene::scene(); });
}
