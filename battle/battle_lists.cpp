/*
 * The distance subtracts nothing for parents, so both nodes must share one parent for it to mean
 * anything; the pop-up queues its scale steps on the node itself.
 */
#include "battle/battle_lists.h"

#include "engine/action.h"
#include "engine/node.h"
#include "shell/eg_support.h"

namespace BattleLists {

float distance(const eng::Node* a, const eng::Node* b) {
  const eng::Vec2 p = a->getPosition(), q = b->getPosition();
  return EGSupport::countDistance(p.x, p.y, q.x, q.y);
}

void popUp(eng::Node* node) {
  node->setScale(0.7f);
  node->runAction(eng::Sequence::create(eng::ScaleTo::create(0.01f, 0.7f),
                                        eng::ScaleTo::create(0.1f, 1.2f),
                                        eng::ScaleTo::create(0.1f, 1.0f)));
}

}  // namespace BattleLists
