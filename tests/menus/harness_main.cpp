// The game under the harness, for the menu scenarios: the same hooks the
// pelvaro executable gets, with the build's content folder.
#include "engine/runner.h"
#include "shell/app_delegate.h"

int main(int argc, char** argv) {
  eng::GameHooks hooks = makeGameHooks();
  hooks.version = "scenario";
  hooks.assetDirs = {PELVARO_ASSET_DIR};
  return eng::runMain(argc, argv, hooks);
}
