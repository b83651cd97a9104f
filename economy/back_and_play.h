// The foot the character scene and the shop share: a back button in the lower
// left corner and the play button level with it in the lower right.
#pragma once

#include <functional>

class ButtonSprite;
namespace eng {
class Node;
}

struct BackAndPlay {
  ButtonSprite* back;
  ButtonSprite* play;
};

// Adds "back.png" with its bottom edge `lift` above the screen's and
// "btnchoi.png" beside it, in that order.
BackAndPlay addBackAndPlay(eng::Node* scene, float lift, std::function<void()> onBack,
                           std::function<void()> onPlay);
