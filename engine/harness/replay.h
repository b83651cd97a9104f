// Replays: a run written down as a harness script that checks itself. The
// file starts with a header line and the stored settings the run started from,
// then holds every input at the frame it was delivered, "frames N" between
// them, a digest of the state every second and at the end, and an end line:
//
//   replay 1 pelvaro 0.1.0 start GameBegin:1
//   set int "userCoint" 500
//   digest names scene frame fields.x ...
//   digest 0 9c0d3e1f2a4b5c6d 1a2b3c4d...
//   frames 12
//   touch down 240 130
//   ...
//   end
//
// A run recorded from the middle of a session (a free-play battle) adds to
// its header the fade it began with and the random generator's state:
//
//   replay 1 pelvaro 0.1.0 start GameScene:1 fade 0.5 random 1234abcd330e
//
// The reader takes text only; it never runs the game, so it can be handed any
// bytes at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

struct ReplayHeader {
  static constexpr int kFormat = 1;
  int format = kFormat;
  std::string program;
  std::string version;
  // The scene the run was started with (--start), or empty for the game's own.
  std::string start;
  int startArg = 1;
  // A run recorded from the middle of a session: the fade its first scene
  // came in with (seconds, 0 for none) and the random generator's 48-bit
  // state when it began (12 hex digits, empty when it was never touched).
  double fade = 0;
  std::string random;

  std::string line() const;
};

// A header line, or false with `error` saying what is wrong with it.
bool parseReplayHeader(const std::string& line, ReplayHeader& out, std::string& error);

// "digest FRAME HASH PARTS" after the words were split.
struct DigestRecord {
  uint64_t frame = 0;
  uint64_t hash = 0;
  std::vector<uint16_t> parts;
};
bool parseDigestWords(const std::vector<std::string>& words, DigestRecord& out, std::string& error);

// What a look at a whole replay file found: the header, how far the file goes
// and whether it is whole. Reads lines the way the harness does (at most
// `maxLine` bytes a line, no NUL); lines other than the replay's own are only
// counted, not checked.
struct ReplayScan {
  bool ok = false;
  std::string error;  // one line, with the line number it concerns
  ReplayHeader header;
  size_t lines = 0;
  size_t settings = 0;  // "set" lines of the header block
  size_t digests = 0;
  uint64_t frames = 0;  // what its "frames" lines ask for
  bool ended = false;
};
ReplayScan scanReplay(const char* data, size_t size, size_t maxLine = 1u << 20);

// The random generator's (lrand48's) 48-bit state as 12 hex digits; reading it
// leaves it as it was.
std::string randomState();
// Puts a state read so back; false, changing nothing, for anything else.
bool setRandomState(const std::string& hex);

}  // namespace eng
