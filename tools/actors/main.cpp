// Draws the actor and effect pictures (pilots, monsters, bosses, bullets, effects) from the
// palette and picture table in assets/actors.
//   pelvaro_actors <source dir> <output dir> [picture table]
// The table defaults to the source folder's pictures.txt; the desktop icons use their own
// table with the same palette.
#include "actors.h"

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: %s <source dir> <output dir> [picture table]\n", argv[0]);
    return 2;
  }
  try {
    // Everything is drawn before anything is written, so a bad row leaves no half-made set.
    actors::write(argc == 4 ? actors::render(argv[1], argv[3]) : actors::render(argv[1]), argv[2]);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pelvaro_actors: %s\n", e.what());
    return 1;
  }
}
