// The pelvaro executable: hands the game's pieces to the engine's runner.
#include "engine/headless/test_card.h"
#include "engine/runner.h"

int main(int argc, char** argv) {
  eng::GameHooks hooks;
  hooks.makeApplication = [] { return new eng::TestCardApplication(); };
  hooks.scenes["TestCardScene"] = [](int) { return eng::TestCardScene::create(); };
  hooks.purchase = eng::TestCardScene::deliverPurchase;
  hooks.version = PELVARO_VERSION;
  hooks.assetDirs = {PELVARO_BUILD_ASSETS, PELVARO_INSTALL_ASSETS};
  return eng::runMain(argc, argv, hooks);
}
