// The seven formation paths of the story-mode waves.
#include "enemies/scripts.h"

// Not built yet.
Formation Scripts::moveDown(int) { return {}; }
Formation Scripts::moveLeft(int) { return {}; }
Formation Scripts::moveRight(int) { return {}; }
Formation Scripts::moveCrossLeftDown(int) { return {}; }
Formation Scripts::moveCrossRightDown(int) { return {}; }
Formation Scripts::moveCrossRightUp(int) { return {}; }
Formation Scripts::moveCrossLeftUp(int) { return {}; }
