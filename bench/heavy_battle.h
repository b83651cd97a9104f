// A heavy moment of a real story battle, for the battle benches: 30 monsters
// patrolling with their fire timers, the power volley in flight, 150 spinning
// enemy shots weaving above the player, 45 spinning coins and 6 items hopping
// on the field, the HUD with three power-up bars running, the shield's
// animation, the exhaust, and the scene's fire, exhaust and tick timers.
#pragma once

#include <vector>

#include "engine/types.h"

class GameScene;

namespace bench {

constexpr int kHeavyMonsters = 30;
constexpr int kHeavyEnemyBullets = 150;
constexpr int kHeavyCoins = 45;
constexpr int kHeavyItems = 6;

// The built content, an in-memory settings store (story map 1, the squirrel
// at level 4), no sound device. Call once, before any scene is built.
void prepareBattleEngine();

// Builds the battle on the director's current view, runs it for two seconds so
// the volley fills the air, and returns it running.
GameScene* buildHeavyBattle();

// Keeps the monsters alive however long a bench runs; cheap enough to call
// every few hundred frames.
void topUpMonsters(GameScene* scene);

}  // namespace bench
