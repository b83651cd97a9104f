// The look the help page and the ending share: one full-screen picture and a
// back button in the lower right corner.
#pragma once

#include <functional>

class ButtonSprite;
namespace eng {
class Scene;
}

// Adds the picture behind everything and the back button in front of it;
// returns the button.
ButtonSprite* addPictureWithBackButton(eng::Scene* scene, const char* picture,
                                       std::function<void()> onBack);
