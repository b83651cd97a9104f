// The battle-sized scene the benchmarks share: 300 sprites of 64 x 64 with
// alpha (a third rotated and scaled) in runs of one picture, as bullets are,
// a label and a bar among them, an action on every sprite and 20 interval
// timers on the scene.
#pragma once

#include <memory>
#include <vector>

#include "engine/types.h"

namespace eng {
class Label;
class ProgressTimer;
class Scene;
class Texture;
}  // namespace eng

namespace bench {

constexpr int kW = 480, kH = 800;
constexpr int kSprites = 300;
constexpr int kTextures = 3;
constexpr int kRun = 20;  // sprites of one picture drawn one after another
constexpr int kTimers = 20;
// The HUD, drawn after sprite kSprites / 2.
const eng::Vec2 kLabelPosition(240, 760);
const eng::Vec2 kBarPosition(240, 730);
constexpr float kBarPercent = 60;
constexpr const char* kLabelText = "0123456789 0123456789";

// Three soft discs (most pixels blend) and a 200 x 16 bar.
struct Pictures {
  std::vector<std::shared_ptr<eng::Texture>> discs;
  std::shared_ptr<eng::Texture> bar;
  static Pictures make();
};

// Where each sprite sits and how it is turned; the same every run.
struct Placement {
  float x, y, rotation, scale;
  int picture;
};
const std::vector<Placement>& placements();

struct SceneOptions {
  // Null: the sprites have no picture, and there is no label (the cost of
  // the update alone).
  const Pictures* pictures = nullptr;
  // The sprites patrol, spin or pulse, and the bar fills over and over.
  bool actions = true;
  // 20 timers of mixed intervals; each firing counts into *fired (if given),
  // and the label shows how many have fired, as a score would.
  bool timers = true;
  int* fired = nullptr;
};

struct BattleScene {
  eng::Scene* scene = nullptr;  // autoreleased, as a factory's
  eng::Label* label = nullptr;
  eng::ProgressTimer* bar = nullptr;
  int nodes = 0;  // in the tree, the scene included
};

// With pictures, the label's font comes from the test fixtures: this points
// the content root there.
BattleScene buildBattleScene(const SceneOptions& options);

}  // namespace bench
