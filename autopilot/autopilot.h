// The autopilot: plays the game with a player's inputs only, touches at the
// frame they are made, reading the running scene to decide them and never
// changing it. In a battle it drags the pilot clear of enemy fire and rockets,
// lines it up under a monster, picks up coins and items on the way, and fires
// the bomb or the laser when it is cornered; in the menus it presses what a
// player heading for the next map would press. It draws no random numbers and
// reads no clock, so a run is the same every time.
#pragma once

#include <deque>
#include <map>
#include <vector>

#include "engine/director.h"
#include "engine/ref.h"
#include "engine/types.h"

class GameScene;
namespace eng {
class Node;
class Scene;
}  // namespace eng

class Autopilot : public eng::InputSource {
 public:
  // The pilot's top speed, in units a frame: about what a thumb does.
  static constexpr float kTopSpeed = 9.0f;
  void beforeStep() override;
  void letGo() override;

 private:
  struct Touch {
    eng::TouchPhase phase;
    eng::Vec2 at;
  };
  // The touches of the frames to come, one batch a frame, before any new decision.
  std::deque<std::vector<Touch>> plan_;
  int wait_ = 0;
  bool fingerDown_ = false;
  eng::Vec2 finger_;
  const eng::Scene* scene_ = nullptr;
  int sceneFrames_ = 0;  // frames the running scene has been seen
  int panelFrames_ = 0;  // frames a battle panel has been up

  // Where everything was one frame ago, for its speed. Each node is held, so
  // that no new node can take its address before the next look: what the
  // autopilot does must not hang on where the allocator puts things.
  struct Seen {
    eng::RefPtr<eng::Node> node;
    eng::Vec2 at;
  };
  std::map<const eng::Node*, Seen> lastSeen_;
  void see(const eng::Node* n);
  const eng::Node* target_ = nullptr;

  void queue(eng::TouchPhase phase, eng::Vec2 at);
  void lift();
  // Lifts the steering finger if it is down, then presses and releases at `at`.
  void tap(eng::Vec2 at);
  void tapNode(const eng::Node* node);
  // The visible push button of the running scene of that node name or
  // picture, front-most first; null if none.
  static const eng::Node* button(const char* name);
  static eng::Vec2 worldCentre(const eng::Node* node);

  void menus(const eng::Scene* scene);
  void mapScreen();
  void characterScene(const eng::Scene* scene);
  void battle(GameScene* g);
  void steer(GameScene* g);
  eng::Vec2 velocityOf(const eng::Node* n) const;
  eng::Vec2 goal(GameScene* g, eng::Vec2 pilot);
};
