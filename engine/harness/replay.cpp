/*
 * Reads replay files and turns their text into checked records. readReplayFile takes in the bytes,
 * tries the first line early with parseReplayHeader, then hands the whole text to scanReplay. The
 * scan runs splitScriptLine and checkRecordedLine over the lines after the header and returns at
 * the first fault, with its line number. The header and digest parsers fill their output on
 * success only. Apart from this path, randomState and setRandomState carry the lrand48 state
 * between the process and 12 hex digits.
 */
#include "engine/harness/replay.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <nlohmann/json.hpp>

#include "engine/harness/harness.h"
#include "engine/parse.h"

namespace eng {

std::string shortText(const std::string& s) {
  constexpr size_t kQuoted = 40;
  return s.size() <= kQuoted ? s : s.substr(0, kQuoted) + "...";
}

namespace {

// Knows no quotes or comments, unlike splitScriptLine. The casts to unsigned char matter because
// the cctype functions are undefined for negative values.
std::vector<std::string> plainWords(const std::string& line) {
  std::vector<std::string> w;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    size_t j = i;
    while (j < line.size() && !std::isspace(static_cast<unsigned char>(line[j]))) ++j;
    if (j > i) w.push_back(line.substr(i, j - i));
    i = j;
  }
  return w;
}

bool isCoordinate(const std::string& s) {
  float v = 0;
  return parseFloat(s, v);
}

bool isInt(const std::string& s) {
  long long v = 0;
  return parseInt(s, INT_MIN, INT_MAX, v);
}

// Takes lower case only, as randomState writes it. An empty string is refused, which
// parseDigestWords relies on: an empty PARTS would pass its multiple-of-4 test.
bool isHex(const std::string& s) {
  for (char c : s)
    if (!std::isxdigit(static_cast<unsigned char>(c)) ||
        std::isupper(static_cast<unsigned char>(c)))
      return false;
  return !s.empty();
}

// A program name or version: printable, no spaces, not absurdly long.
bool isToken(const std::string& s) {
  if (s.empty() || s.size() > 64) return false;
  for (char c : s)
    if (!std::isgraph(static_cast<unsigned char>(c))) return false;
  return true;
}

}  // namespace

std::string ReplayHeader::line() const {
  std::string s = "replay " + std::to_string(format) + " " + program + " " + version;
  if (!start.empty()) s += " start " + start + ":" + std::to_string(startArg);
  if (!start.empty() && fade > 0) {
    // Not printf: a locale may write the point as a comma.
    char buf[32];
    // to_chars gives the shortest text that reads back as the same double. It writes no NUL, hence
    // the end at r.ptr.
    const auto r = std::to_chars(buf, buf + sizeof buf, fade);
    s += " fade " + std::string(buf, r.ptr);
  }
  if (!random.empty()) s += " random " + random;
  return s;
}

// Builds a local header and copies it out last, so a refused line leaves `out` as it was. The
// format is settled first, so another format is reported as such.
bool parseReplayHeader(const std::string& line, ReplayHeader& out, std::string& error) {
  const std::vector<std::string> w = plainWords(line);
  if (w.empty() || w[0] != "replay") {
    error = "its first line is not a replay header";
    return false;
  }
  long long format = 0;
  if (w.size() < 2 || !parseInt(w[1], 1, INT_MAX, format)) {
    error = "the header has no format number";
    return false;
  }
  ReplayHeader h;
  h.format = static_cast<int>(format);
  if (h.format != ReplayHeader::kFormat) {
    error = "it is in replay format " + w[1] + "; this build reads format " +
            std::to_string(ReplayHeader::kFormat);
    return false;
  }
  // After the version: "start SCENE:N", then "fade SECONDS" (only with a
  // start), then "random STATE", each at most once and in that order.
  size_t at = 4;
  // `at` counts the words accounted for. For "replay 1 pelvaro 0.1.0 start GameBegin:1 random
  // 1234abcd330e" it goes from 4 to 6, stays there for the absent fade, then reaches 8, the number
  // of words in the line.
  const bool hasStart = w.size() >= 6 && w[4] == "start";
  if (hasStart) at = 6;
  const bool hasFade = hasStart && w.size() >= at + 2 && w[at] == "fade";
  const size_t fadeAt = at;
  if (hasFade) at += 2;
  const bool hasRandom = w.size() >= at + 2 && w[at] == "random";
  const size_t randomAt = at;
  if (hasRandom) at += 2;
  // Leftover words make the size differ from `at`: a repeated part, a wrong order, or a fade
  // without a start (6 words against 4). The test for fewer than 4 comes first so that w[2] and
  // w[3] exist.
  if (w.size() < 4 || w.size() != at || !isToken(w[2]) || !isToken(w[3])) {
    error =
        "the header is not \"replay FORMAT PROGRAM VERSION [start SCENE:N [fade SECONDS]] "
        "[random STATE]\"";
    return false;
  }
  h.program = w[2];
  h.version = w[3];
  if (hasFade) {
    double fade = 0;
    // `!(fade > 0)` also turns away a NaN, which `fade <= 0` would let through.
    if (!parseNumber(w[fadeAt + 1], fade) || !(fade > 0) || fade > 10) {
      error = "the header's fade is not a number of seconds above 0 and at most 10";
      return false;
    }
    h.fade = fade;
  }
  if (hasRandom) {
    if (w[randomAt + 1].size() != 12 || !isHex(w[randomAt + 1])) {
      error = "the header's random state is not 12 lower-case hex digits";
      return false;
    }
    h.random = w[randomAt + 1];
  }
  if (hasStart) {
    // The last colon divides, so a scene name may itself hold colons: "A:B:2" gives scene "A:B"
    // and 2. A colon in first place would leave an empty name.
    const size_t colon = w[5].rfind(':');
    long long arg = 0;
    if (colon == std::string::npos || colon == 0 || !isToken(w[5].substr(0, colon)) ||
        !parseInt(w[5].substr(colon + 1), INT_MIN, INT_MAX, arg)) {
      error = "the header's start is not SCENE:N";
      return false;
    }
    h.start = w[5].substr(0, colon);
    h.startArg = static_cast<int>(arg);
  }
  out = h;
  return true;
}

// HASH is one 64-bit value; PARTS packs 16-bit values of 4 digits with no separators, so
// "1a2b3c4d" becomes 0x1a2b and 0x3c4d. `out` is replaced once the whole record has passed.
bool parseDigestWords(const std::vector<std::string>& w, DigestRecord& out, std::string& error) {
  long long frame = 0;
  if (w.size() != 4 || w[0] != "digest" || !parseInt(w[1], 0, LLONG_MAX, frame) ||
      w[2].size() != 16 || !isHex(w[2]) || w[3].size() % 4 != 0 || !isHex(w[3])) {
    error = "usage: digest FRAME HASH PARTS (16 and 4-a-part lower-case hex digits)";
    return false;
  }
  DigestRecord d;
  d.frame = static_cast<uint64_t>(frame);
  d.hash = std::strtoull(w[2].c_str(), nullptr, 16);
  d.parts.reserve(w[3].size() / 4);
  for (size_t i = 0; i < w[3].size(); i += 4)
    d.parts.push_back(static_cast<uint16_t>(std::strtoul(w[3].substr(i, 4).c_str(), nullptr, 16)));
  out = std::move(d);
  return true;
}

// Appends to `words` without clearing it, so callers pass an empty list. After a failure the words
// before the bad one remain in it.
bool splitScriptLine(const std::string& line, std::vector<std::string>& words, std::string* error) {
  size_t i = 0;
  const size_t n = line.size();
  while (i < n) {
    while (i < n && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    if (i >= n || line[i] == '#') break;
    if (line[i] == '"') {
      // Looks for the closing quote. A backslash skips the character after it, so an escaped quote
      // does not end the word; a backslash as the last character carries j past n and counts as
      // unterminated.
      size_t j = i + 1;
      while (j < n && line[j] != '"') j += line[j] == '\\' ? 2 : 1;
      if (j >= n) {
        *error = "unterminated quoted string";
        return false;
      }
      try {
        words.push_back(nlohmann::json::parse(line.substr(i, j - i + 1)).get<std::string>());
      } catch (const std::exception&) {
        *error = "bad quoted string " + shortText(line.substr(i, j - i + 1));
        return false;
      }
      i = j + 1;
      if (i < n && !std::isspace(static_cast<unsigned char>(line[i]))) {
        *error = "missing space after a quoted string";
        return false;
      }
    } else {
      size_t j = i;
      while (j < n && !std::isspace(static_cast<unsigned char>(line[j]))) ++j;
      words.push_back(line.substr(i, j - i));
      i = j;
    }
  }
  return true;
}

bool padAxisValueInRange(const std::string& axis, double value) {
  const bool trigger = axis == "lefttrigger" || axis == "righttrigger";
  return value >= (trigger ? 0.0 : -1.0) && value <= 1.0;
}

// Argument counts are tested before the words are touched, so a short line ends in a usage text
// instead of an out-of-range read. Pad names and the date's form are not checked here.
std::string checkRecordedLine(const std::vector<std::string>& w) {
  if (w.empty()) return "";
  const std::string& cmd = w[0];
  const size_t args = w.size() - 1;
  auto bad = [&](const char* form) { return std::string("usage: ") + form; };
  if (cmd == "set") {
    if (args != 3) return bad("set int|bool|string KEY VALUE");
    if (w[1] == "int") return isInt(w[3]) ? "" : "set int: not a 32-bit integer";
    if (w[1] == "bool")
      return w[3] == "true" || w[3] == "false" ? "" : "set bool: not true or false";
    return w[1] == "string" ? "" : bad("set int|bool|string KEY VALUE");
  }
  if (cmd == "seed") {
    long long n = 0;
    return args == 1 && parseInt(w[1], -(1LL << 62), 1LL << 62, n) ? "" : bad("seed N");
  }
  if (cmd == "frames") {
    long long n = 0;
    return args == 1 && parseInt(w[1], 0, LLONG_MAX / 2, n) ? "" : bad("frames N");
  }
  if (cmd == "touch") {
    const bool phase = args == 3 && (w[1] == "down" || w[1] == "move" || w[1] == "up");
    return phase && isCoordinate(w[2]) && isCoordinate(w[3]) ? "" : bad("touch down|move|up X Y");
  }
  if (cmd == "key") {
    if (args == 1 && (w[1] == "back" || w[1] == "other")) return "";
    return args >= 2 && (w[1] == "down" || w[1] == "up") ? "" : bad("key back|other|down|up");
  }
  if (cmd == "pad") {
    if (args == 2 && (w[1] == "down" || w[1] == "up")) return "";
    double v = 0;
    if (args == 3 && w[1] == "axis" && parseNumber(w[3], v) && padAxisValueInRange(w[2], v))
      return "";
    return bad("pad down|up BUTTON, pad axis AXIS VALUE (a stick -1 to 1, a trigger 0 to 1)");
  }
  if (cmd == "purchase") return args == 2 && isInt(w[1]) && isInt(w[2]) ? "" : bad("purchase A B");
  // The day the host puts on what it dates (the score board's runs).
  if (cmd == "date") return args == 1 ? "" : bad("date YYYY-MM-DD");
  if (cmd == "background" || cmd == "foreground" || cmd == "end")
    return args == 0 ? "" : "usage: " + cmd;
  if (cmd == "digest") {
    if (args >= 1 && w[1] == "names") return "";
    DigestRecord d;
    std::string error;
    return parseDigestWords(w, d, error) ? "" : error;
  }
  return "\"" + shortText(cmd) + "\" is not a line a recording writes";
}

// One pass over the bytes. Blank lines and comments count in `lines` too, so that the number in a
// message matches the file.
ReplayScan scanReplay(const char* data, size_t size, size_t maxLine) {
  ReplayScan scan;
  size_t pos = 0;
  bool inHeader = true;
  bool unfinished = false;  // the last line, with no newline after it
  // A fault in a last line without a newline is put down to the cut: "touch down 24" at the end of
  // the file is not reported as bad usage. The number comes from scan.lines, so the loop raises
  // that before its checks.
  auto fail = [&](const std::string& message) {
    scan.error = "line " + std::to_string(scan.lines) + ": " +
                 (unfinished ? "the replay is cut short in the middle of this line" : message);
    return scan;
  };
  while (pos < size) {
    size_t end = pos;
    while (end < size && data[end] != '\n') ++end;
    unfinished = end == size;
    std::string line(data + pos, end - pos);
    pos = end + 1;
    ++scan.lines;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > maxLine) return fail("longer than " + std::to_string(maxLine) + " bytes");
    if (line.find('\0') != std::string::npos) return fail("holds a NUL byte");
    if (scan.lines == 1) {
      std::string error;
      if (!parseReplayHeader(line, scan.header, error)) return fail(error);
      continue;
    }
    std::vector<std::string> w;
    std::string error;
    if (!splitScriptLine(line, w, &error)) return fail(error);
    if (w.empty()) continue;
    if (scan.ended) return fail("comes after the end line");
    const std::string why = checkRecordedLine(w);
    if (!why.empty()) return fail(why);
    // The settings block closes at the first other command; a later "set" is still accepted but no
    // longer counted.
    if (inHeader && w[0] == "set") {
      ++scan.settings;
      continue;
    }
    inHeader = false;
    if (w[0] == "frames") {
      long long n = 0;
      parseInt(w[1], 0, LLONG_MAX, n);
      // As the harness would refuse it, but before the first frame runs.
      if (n > Harness::kMaxFrames)
        return fail("frames " + w[1] + ": more than a day of game time in one line");
      scan.frames += static_cast<uint64_t>(n);
    } else if (w[0] == "digest" && w[1] != "names") {
      ++scan.digests;
    } else if (w[0] == "end") {
      scan.ended = true;
    }
  }
  if (scan.lines == 0) {
    scan.error = "the file is empty";
    return scan;
  }
  // A final "end" without a newline has set `ended` and passes. When it is missing, `fail` chooses
  // the message by whether the last line was finished.
  if (!scan.ended) return fail("the replay is cut short: no end line");
  scan.ok = true;
  return scan;
}

std::string randomState() {
  // seed48 is the one way to read the state: it hands back the old one while
  // setting a new; the old one goes straight back.
  unsigned short probe[3] = {0, 0, 0};
  const unsigned short* old = seed48(probe);
  // Copied because seed48 returns a pointer to its own internal buffer, which the next seed48 call
  // overwrites.
  unsigned short keep[3] = {old[0], old[1], old[2]};
  seed48(keep);
  char buf[13];
  // keep[0] holds the low 16 bits, so the words are printed last to first and the text reads as
  // one 48-bit number.
  std::snprintf(buf, sizeof buf, "%04x%04x%04x", static_cast<unsigned>(keep[2]),
                static_cast<unsigned>(keep[1]), static_cast<unsigned>(keep[0]));
  return buf;
}

bool setRandomState(const std::string& hex) {
  if (hex.size() != 12 || !isHex(hex)) return false;
  unsigned short state[3];
  // The reverse of randomState: "1234abcd330e" gives state[2] = 0x1234, state[1] = 0xabcd and
  // state[0] = 0x330e.
  for (int i = 0; i < 3; ++i)
    state[2 - i] =
        static_cast<unsigned short>(std::strtoul(hex.substr(i * 4, 4).c_str(), nullptr, 16));
  // seed48 also puts the generator's multiplier and addend back to their defaults, so these 48
  // bits alone fix the sequence that follows.
  seed48(state);
  return true;
}

namespace {

// A file descriptor that closes itself.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  // Two copies would close the same descriptor number twice.
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

std::string mebibytes(size_t bytes) {
  return bytes % (1u << 20) == 0 ? std::to_string(bytes >> 20) + " MiB"
                                 : std::to_string(bytes) + " bytes";
}

}  // namespace

// The type and size are checked on the open descriptor, not on the path, so the file examined is
// the file read even if the path is replaced meanwhile.
ReplayRead readReplayFile(const std::string& path, ReplayFile& out, std::string& error,
                          size_t maxBytes, size_t maxLine) {
  out = ReplayFile();
  // Not blocking: opening a pipe would wait for a writer that may never come.
  Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (fd.get() < 0) {
    error = "cannot read the replay " + path + " (" + std::strerror(errno) + ")";
    return ReplayRead::CannotRead;
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) {
    error = "cannot read the replay " + path + " (" + std::strerror(errno) + ")";
    return ReplayRead::CannotRead;
  }
  if (S_ISDIR(st.st_mode)) {
    error = "the replay " + path + " is a folder, not a file";
    return ReplayRead::CannotRead;
  }
  if (!S_ISREG(st.st_mode)) {
    error = "the replay " + path + " is not a regular file (a pipe, a device or a socket)";
    return ReplayRead::CannotRead;
  }
  const std::string tooLarge = "larger than " + mebibytes(maxBytes) + ", more than a day of play";
  if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
    error = tooLarge;
    return ReplayRead::NotAReplay;
  }
  // The file may grow while it is read: never more than the limit. Its first
  // line is looked at as soon as it is in, so that a file that is no replay
  // is refused without being read whole.
  std::string bytes;
  bytes.reserve(std::min(static_cast<size_t>(st.st_size), maxBytes));
  bool headerChecked = false;
  std::vector<char> chunk(1u << 16);
  for (;;) {
    const ssize_t n = ::read(fd.get(), chunk.data(), chunk.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = "cannot read the replay " + path + " (" + std::strerror(errno) + ")";
      return ReplayRead::CannotRead;
    }
    if (n == 0) break;
    // Tested before the append, so `bytes` never grows past maxBytes even when the file has
    // outgrown the size fstat gave.
    if (bytes.size() + static_cast<size_t>(n) > maxBytes) {
      error = tooLarge;
      return ReplayRead::NotAReplay;
    }
    bytes.append(chunk.data(), static_cast<size_t>(n));
    if (headerChecked) continue;
    const size_t newline = bytes.find('\n');
    // Waits for more while the line is unfinished and could still fit in maxLine. A short file
    // with no newline leaves the loop unchecked, and scanReplay judges its header.
    if (newline == std::string::npos && bytes.size() <= maxLine) continue;
    headerChecked = true;
    std::string first = bytes.substr(0, std::min(newline, bytes.size()));
    if (!first.empty() && first.back() == '\r') first.pop_back();
    ReplayHeader header;
    std::string why;
    if (first.size() > maxLine) why = "longer than " + std::to_string(maxLine) + " bytes";
    if (why.empty() && first.find('\0') != std::string::npos) why = "holds a NUL byte";
    if (why.empty()) parseReplayHeader(first, header, why);
    if (!why.empty()) {
      error = "line 1: " + why;
      return ReplayRead::NotAReplay;
    }
  }
  out.scan = scanReplay(bytes.data(), bytes.size(), maxLine);
  if (!out.scan.ok) {
    error = out.scan.error;
    return ReplayRead::NotAReplay;
  }
  // Moved only after the scan, which reads from `bytes`; when the scan fails, out.text stays
  // empty.
  out.text = std::move(bytes);
  return ReplayRead::Ok;
}

}  // namespace eng
