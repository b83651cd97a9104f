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

// The start of a word or a line, for a message: a bad line may be a megabyte
// of junk.
std::string shortText(const std::string& s);

// Splits a script line into words as the harness reads it. A "#" that starts a
// word starts a comment; a word in double quotes is read as a JSON string (so
// values may hold spaces, "#" or escapes). False with `error` set on a bad
// quoted word.
bool splitScriptLine(const std::string& line, std::vector<std::string>& words, std::string* error);

// Whether a stick or trigger value is in its range: a stick (leftx, lefty,
// rightx, righty) runs from -1 to 1, a trigger (lefttrigger, righttrigger)
// from 0, let go, to 1.
bool padAxisValueInRange(const std::string& axis, double value);

// Whether a line, split into words, is one a recording writes: a setting, the
// random seed or the host's date, input (touch, key, pad), a purchase result,
// the background and the foreground, frames, digests and the end. A replay is a file from
// elsewhere, so nothing else (no screenshot, no dump, no window) may be in it.
// Empty when it is; otherwise what is wrong with it, in a few words.
std::string checkRecordedLine(const std::vector<std::string>& words);

// What a look at a whole replay file found: the header, how far the file goes
// and whether it is whole. Reads lines the way the harness does (at most
// `maxLine` bytes a line, no NUL); every line must be one a recording writes
// (checkRecordedLine), blank lines and comments aside.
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
// The largest replay file read. Measured over five minutes of play and taken
// to a day (the most one harness command runs): the autopilot's recording
// grows by about 120 MB a day, a finger moving in every frame by about 330 MB;
// anything larger is no recording.
constexpr size_t kMaxReplayBytes = 512u << 20;

// A replay file read whole and checked (scanReplay), ready to be played from
// its text. A window that plays replays back reads them through this too.
struct ReplayFile {
  std::string text;
  ReplayScan scan;
};
enum class ReplayRead {
  Ok,
  // Missing, unreadable, a folder, a pipe or a device: nothing was read.
  CannotRead,
  // Read, or refused by its size, and no whole replay (scan.error says why).
  NotAReplay,
};
// Reads `path`, which must be a regular file of at most `maxBytes`; a larger
// one is refused before it is read, a pipe or a device without waiting on it.
// On CannotRead `error` is one sentence naming the file ("the replay FILE is
// a folder, not a file"); on NotAReplay it is the reason only ("line 3: ...").
ReplayRead readReplayFile(const std::string& path, ReplayFile& out, std::string& error,
                          size_t maxBytes = kMaxReplayBytes, size_t maxLine = 1u << 20);

}  // namespace eng
