// The game's flashes, softened when the player asked for reduced flashing.
#pragma once

namespace eng {
class FiniteTimeAction;
}

namespace Flashing {

// The red overlay when the player is hurt: two quick blinks at full strength,
// or one faint fade in and out.
eng::FiniteTimeAction* hurt();
// A banner that blinks `times` over `duration`, or eases its opacity down and
// back up over the same time, staying in view.
eng::FiniteTimeAction* banner(float duration, int times);

}  // namespace Flashing
