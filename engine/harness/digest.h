// A short fingerprint of the game's state between two frames, for replays
// that check themselves: the running scene, its fields, its nodes by class and
// the stored settings. Each part is hashed on its own as well, so that a
// difference can be named.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace eng {

struct StateDigest {
  // Over every part, names included.
  uint64_t hash = 0;
  // "scene", "frame", "fields.NAME"..., "settings.KEY"..., "nodes.CLASS"...
  std::vector<std::string> names;
  // A 16-bit hash of each part, in the order of `names`.
  std::vector<uint16_t> parts;

  std::string hashHex() const;   // 16 hex digits
  std::string partsHex() const;  // 4 hex digits a part
};

// The state now. During a fade the incoming scene stands for the game. The
// frame is counted from `frameBase` (a run recorded from the middle of a
// session counts from its own start).
StateDigest digestState(uint64_t frameBase = 0);

// The name of the first part that differs between a recorded digest (its
// names and part hashes) and `live`, in the recording's order, then the parts
// only `live` has; empty when every part agrees.
std::string firstDifference(const std::vector<std::string>& names,
                            const std::vector<uint16_t>& parts, const StateDigest& live);

// FNV-1a, 64 bits.
uint64_t fnv1a(const std::string& bytes, uint64_t seed = 14695981039346656037ull);

}  // namespace eng
