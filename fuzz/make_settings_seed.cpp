// Writes a settings database like a played game leaves behind: the seed the
// settings fuzz target mutates.
#include <cstdio>
#include <string>

#include "engine/settings_store.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  std::remove(argv[1]);
  eng::SettingsStore store;
  std::string warning;
  if (!store.open(argv[1], &warning)) {
    std::fprintf(stderr, "%s\n", warning.c_str());
    return 1;
  }
  store.setBoolForKey("firstTime", false);
  store.setIntegerForKey("userCoint", 500);
  store.setIntegerForKey("numberOfItemLeft", 2);
  store.setBoolForKey("soundPermiss", true);
  store.setStringForKey("game_type", "StoryLine");
  store.setBoolForKey("map2UnLocked", true);
  store.close();
  return 0;
}
