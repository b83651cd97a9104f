/*
 * Builds the fade and blink actions for two flash effects, reading the setting at each call, so an
 * action already built keeps its form.
 */
#include "shell/flashing.h"

#include "engine/action.h"
#include "shell/settings_keys.h"

namespace Flashing {

eng::FiniteTimeAction* hurt() {
  if (Settings::reducedFlashing.get())
    return eng::Sequence::create(eng::FadeTo::create(0.1f, 70), eng::FadeTo::create(0.3f, 0));
  // Both forms end at opacity 0, leaving the overlay clear.
  return eng::Sequence::create(eng::FadeTo::create(0.01f, 255), eng::Blink::create(0.2f, 2),
                               eng::FadeTo::create(0.01f, 0));
}

eng::FiniteTimeAction* banner(float duration, int times) {
  if (Settings::reducedFlashing.get())
    return eng::Sequence::create(eng::FadeTo::create(duration / 2, 150),
                                 eng::FadeTo::create(duration / 2, 255));
  return eng::Blink::create(duration, times);
}

}  // namespace Flashing
