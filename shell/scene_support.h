// Small pieces the menu and economy scenes share.
#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <string>

#include "engine/event.h"

namespace eng {
class Node;
}  // namespace eng

namespace SceneSupport {

// The short wobble of a pressed back button or planet: up to 1.1 and back to 1.0,
// 0.1 s each way.
void pulse(eng::Node* node);

// Registers a key-release handler at scene-graph priority, tied to `scene` so
// that it goes with it.
eng::EventListenerKeyboard* listenForKeyRelease(
    eng::Node* scene, std::function<void(eng::KeyCode, eng::Event*)> handler);

// Release of the back key runs `onBack`; other keys are ignored. The listener
// is tied to `scene` and goes with it.
eng::EventListenerKeyboard* listenForBackKey(eng::Node* scene, std::function<void()> onBack);

// A file name or key made from a printf pattern with one or two numbers, as
// "nen%d.jpg" or "Ku%d_bullet%d.png".
std::string format(const char* pattern, int a);
std::string format(const char* pattern, int a, int b);

// Spreads an overlay over the whole 480 x 800 frame, centred: the dimming and
// the red flash are smooth gradients stored at a fraction of that size.
void coverFrame(eng::Node* node);

// A node field as the harness dump shows it: the node's class, or null.
nlohmann::ordered_json nodeField(const eng::Node* node);

}  // namespace SceneSupport
