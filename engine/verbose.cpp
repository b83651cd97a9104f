#include "engine/verbose.h"

#include <atomic>

namespace eng {

namespace {
// Read from the host's threads as well as the main loop.
std::atomic<bool> g_verbose{false};
}  // namespace

void setVerbose(bool on) { g_verbose = on; }
bool isVerbose() { return g_verbose; }

}  // namespace eng
