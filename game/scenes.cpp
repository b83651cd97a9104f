// Every scene the game can start by name. A scene of one layer starts a scene
// of another through SceneTable, so this is the one place that knows them all:
// add a line here for each new scene.
#include "game/scenes.h"

#include "battle/game_scene.h"
#include "economy/choose_character_scene.h"
#include "economy/shop_scene.h"
#include "game/run_recording.h"
#include "menus/choose_game_type.h"
#include "menus/choose_map_scene.h"
#include "menus/game_begin.h"
#include "menus/game_end.h"
#include "menus/help_scene.h"
#include "menus/home_scene.h"
#include "menus/score_board_scene.h"
#include "shell/scene_table.h"

void registerScenes() {
  SceneTable::add(SceneName::kGameBegin, [](int) -> eng::Scene* { return GameBegin::scene(); });
  SceneTable::add(SceneName::kHomeScene, [](int) -> eng::Scene* { return HomeScene::scene(); });
  SceneTable::add(SceneName::kChooseGameType,
                  [](int) -> eng::Scene* { return ChooseGameType::scene(); });
  SceneTable::add(SceneName::kChooseMapScene,
                  [](int) -> eng::Scene* { return ChooseMapScene::scene(); });
  SceneTable::add(SceneName::kChooseCharacterScene,
                  [](int map) -> eng::Scene* { return ChooseCharacterScene::scene(map); });
  SceneTable::add(SceneName::kShopScene,
                  [](int map) -> eng::Scene* { return ShopScene::scene(map); });
  // Every free-play battle is recorded from the moment before it is built.
  SceneTable::add(SceneName::kGameScene, [](int) -> eng::Scene* {
    RunRecording::shared().beforeBattle();
    GameScene* battle = GameScene::scene();
    RunRecording::shared().battleBuilt(battle);
    return battle;
  });
  SceneTable::add(SceneName::kHelpScene, [](int) -> eng::Scene* { return HelpScene::scene(); });
  SceneTable::add(SceneName::kGameEnd, [](int) -> eng::Scene* { return GameEnd::scene(); });
  SceneTable::add(SceneName::kScoreBoardScene,
                  [](int) -> eng::Scene* { return ScoreBoardScene::scene(); });
}
