#include "engine/harness/replay.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "engine/parse.h"

namespace eng {

namespace {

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
    const auto r = std::to_chars(buf, buf + sizeof buf, fade);
    s += " fade " + std::string(buf, r.ptr);
  }
  if (!random.empty()) s += " random " + random;
  return s;
}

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
  const bool hasStart = w.size() >= 6 && w[4] == "start";
  if (hasStart) at = 6;
  const bool hasFade = hasStart && w.size() >= at + 2 && w[at] == "fade";
  const size_t fadeAt = at;
  if (hasFade) at += 2;
  const bool hasRandom = w.size() >= at + 2 && w[at] == "random";
  const size_t randomAt = at;
  if (hasRandom) at += 2;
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

ReplayScan scanReplay(const char* data, size_t size, size_t maxLine) {
  ReplayScan scan;
  size_t pos = 0;
  bool inHeader = true;
  bool unfinished = false;  // the last line, with no newline after it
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
    const std::vector<std::string> w = plainWords(line);
    if (w.empty() || w[0][0] == '#') continue;
    if (scan.ended) return fail("comes after the end line");
    if (inHeader && w[0] == "set") {
      ++scan.settings;
      continue;
    }
    inHeader = false;
    if (w[0] == "frames") {
      long long n = 0;
      if (w.size() != 2 || !parseInt(w[1], 0, LLONG_MAX / 2, n)) return fail("bad frames line");
      if (scan.frames > static_cast<uint64_t>(LLONG_MAX / 2)) return fail("too many frames");
      scan.frames += static_cast<uint64_t>(n);
    } else if (w[0] == "digest" && w.size() >= 2 && w[1] == "names") {
      continue;
    } else if (w[0] == "digest") {
      DigestRecord d;
      std::string error;
      if (!parseDigestWords(w, d, error)) return fail(error);
      ++scan.digests;
    } else if (w[0] == "end") {
      if (w.size() != 1) return fail("usage: end");
      scan.ended = true;
    }
  }
  if (scan.lines == 0) {
    scan.error = "the file is empty";
    return scan;
  }
  if (!scan.ended) return fail("the replay is cut short: no end line");
  scan.ok = true;
  return scan;
}

std::string randomState() {
  // seed48 is the one way to read the state: it hands back the old one while
  // setting a new; the old one goes straight back.
  unsigned short probe[3] = {0, 0, 0};
  const unsigned short* old = seed48(probe);
  unsigned short keep[3] = {old[0], old[1], old[2]};
  seed48(keep);
  char buf[13];
  std::snprintf(buf, sizeof buf, "%04x%04x%04x", static_cast<unsigned>(keep[2]),
                static_cast<unsigned>(keep[1]), static_cast<unsigned>(keep[0]));
  return buf;
}

bool setRandomState(const std::string& hex) {
  if (hex.size() != 12 || !isHex(hex)) return false;
  unsigned short state[3];
  for (int i = 0; i < 3; ++i)
    state[2 - i] =
        static_cast<unsigned short>(std::strtoul(hex.substr(i * 4, 4).c_str(), nullptr, 16));
  seed48(state);
  return true;
}

}  // namespace eng
