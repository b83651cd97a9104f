// The pelvaro executable: hands the game's pieces to the engine's runner.
#include "engine/headless/test_card.h"
#include "engine/runner.h"
#include "shell/app_delegate.h"

int main(int argc, char** argv) {
  eng::GameHooks hooks = makeGameHooks();
  // The engine's own test card, for checking the engine apart from the game.
  hooks.scenes["TestCardScene"] = [](int) { return eng::TestCardScene::create(); };
  // The card is no game scene, so the game's purchase entry drops results for it.
  hooks.purchase = [game = hooks.purchase](int a, int b) {
    game(a, b);
    eng::TestCardScene::deliverPurchase(a, b);
  };
  hooks.version = PELVARO_VERSION;
  hooks.assetDirs = {PELVARO_BUILD_ASSETS, PELVARO_INSTALL_ASSETS};
  return eng::runMain(argc, argv, hooks);
}
