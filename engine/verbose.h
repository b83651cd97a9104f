// Whether the run talks about itself on stderr (--verbose). Without it the
// program writes there only what went wrong.
#pragma once

namespace eng {

void setVerbose(bool on);
bool isVerbose();

}  // namespace eng
