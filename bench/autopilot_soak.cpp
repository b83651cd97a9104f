// An hour of the whole game played by the autopilot, headless, as fast as the
// machine goes: from a first start through every story map, with the character
// scene and the shop between them, the ending, and then free play for the rest
// of the hour (a defeat it cannot pay a rebirth for sends it round the road
// again). Every minute of game time it prints the resident memory, where it is
// and how far it got. The settings and the score board are kept in a folder of
// their own, as a player's are (the board's recordings with them), removed at
// the end. Not a test: run it by hand or with the bench target.
//   autopilot_soak [--minutes N]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "battle/game_scene.h"
#include "engine/director.h"
#include "engine/scene.h"
#include "engine/settings_store.h"
#include "game/headless_game.h"
#include "process_stats.h"
#include "shell/settings_keys.h"

namespace {

long residentKiB() {
  const long bytes = bench::residentBytes();
  return bytes < 0 ? -1 : bytes / 1024;
}

}  // namespace

int soak(const std::string& data, int minutes) {
  HeadlessGame game(PELVARO_ASSET_DIR);
  std::string warning;
  if (!eng::SettingsStore::getInstance()->open(data + "/settings.sqlite3", &warning)) {
    std::fprintf(stderr, "autopilot_soak: %s\n", warning.c_str());
    return 1;
  }
  game.start("GameBegin");
  game.autopilot(true);
  std::printf("minute  resident KiB  scene                  maps won  battles\n");
  int battles = 0;
  bool inBattle = false;
  long first = 0, top = 0;
  // The goal: the last hour's top within 2 MiB of the first minute after map 1.
  long afterMap1 = -1;
  std::vector<long> perMinute;
  for (int minute = 1; minute <= minutes; ++minute) {
    for (int f = 0; f < 3600; ++f) {
      game.step();
      // A battle counts when it starts; a rebirth goes on in the same one.
      const bool now =
          dynamic_cast<const GameScene*>(eng::Director::getInstance()->getRunningScene());
      if (now && !inBattle) ++battles;
      inBattle = now;
    }
    int won = 0;
    for (int m = 2; m <= 11; ++m)
      if (Settings::mapUnlocked(m).get()) won = m - 1;
    const eng::Scene* s = eng::Director::getInstance()->getRunningScene();
    const long kib = residentKiB();
    if (minute == 1) first = kib;
    if (kib > top) top = kib;
    if (afterMap1 < 0 && won >= 1) afterMap1 = kib;
    perMinute.push_back(kib);
    std::printf("%6d  %12ld  %-22s %8d  %7d\n", minute, kib, s ? s->className() : "none", won,
                battles);
    std::fflush(stdout);
  }
  std::printf("resident: %ld KiB after the first minute, %ld KiB at the most, %ld KiB at the end\n",
              first, top, residentKiB());
  if (afterMap1 >= 0) {
    const size_t from = perMinute.size() > 60 ? perMinute.size() - 60 : 0;
    const long lastHour = *std::max_element(perMinute.begin() + from, perMinute.end());
    const long over = lastHour - afterMap1;
    std::printf(
        "last hour at most %ld KiB, %+ld KiB from the first minute after map 1 (%ld KiB): "
        "goal 2048: %s\n",
        lastHour, over, afterMap1, over <= 2048 ? "MET" : "OVER");
  }
  return 0;
}

int main(int argc, char** argv) {
  int minutes = 60;
  if (argc == 3 && !std::strcmp(argv[1], "--minutes")) minutes = std::atoi(argv[2]);
  if (minutes <= 0 || (argc != 1 && argc != 3)) {
    std::fprintf(stderr, "usage: autopilot_soak [--minutes N]\n");
    return 2;
  }
  std::string data = (std::filesystem::temp_directory_path() / "pelvaro-soak-XXXXXX").string();
  if (!mkdtemp(data.data())) {
    std::perror("autopilot_soak: a data folder");
    return 1;
  }
  int status = soak(data, minutes);
  std::error_code ec;
  std::filesystem::remove_all(data, ec);
  return status;
}
