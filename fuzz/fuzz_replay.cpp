// The replay reader on arbitrary bytes: the header, the settings block, the
// digest lines and the end, as --replay reads a file before it plays it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/harness/replay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const eng::ReplayScan scan = eng::scanReplay(reinterpret_cast<const char*>(data), size, 4096);
  if (scan.ok) {
    // What the reader accepts it must write back the same.
    eng::ReplayHeader again;
    std::string error;
    if (!eng::parseReplayHeader(scan.header.line(), again, error) ||
        again.line() != scan.header.line())
      __builtin_trap();
  } else if (scan.error.empty()) {
    __builtin_trap();  // a refusal always says why
  }
  return 0;
}
