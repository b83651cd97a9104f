// Small pieces the battle's files share: the walks over its non-owning node
// lists, the distance its contact tests use, and the pop-up of its panels.
#pragma once

#include <cstddef>
#include <vector>

namespace eng {
class Action;
class Node;
}  // namespace eng

namespace BattleLists {

// Erases entry i only; the node stays where it is in the scene.
template <class T>
void eraseAt(std::vector<T*>& list, size_t i) {
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
}

// Off the scene and off its list together. Walks go last to first, so the
// entries before i are untouched. The list entry goes first: the scene may
// hold the last reference.
template <class T>
void removeAt(std::vector<T*>& list, size_t i) {
  T* node = list[i];
  eraseAt(list, i);
  node->removeFromParentAndCleanup(true);
}

// The straight-line distance between the two centres.
float distance(const eng::Node* a, const eng::Node* b);

// Every panel and the buy-item box open the same way: 0.7, up to 1.2, back to 1.
// The node is at 0.7 at once, so the frame it first shows on already has it
// small, whether the action gets its first step in that frame or the next.
void popUp(eng::Node* node);

}  // namespace BattleLists
