/*
 * Turns a text source into rendered audio, either a one-shot effect or a piece of music.
 * renderSource flattens the file and its includes into a list of Line records, and the first line
 * picks renderEffect or renderMusic. Both read the remaining lines in order, sharing the voice
 * keys and a few common keywords, and render only after the last line, because the buffer length
 * depends on the whole source. Music mixes each instrument in a buffer of its own before adding it
 * to the song. Bad values and unknown words end in Line::fail, which throws with file and line
 * number.
 */
#include "score.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

namespace snd {
namespace {

// One source line that still has words once its comment is gone. It keeps its own file and number
// because includes mix lines of several files in one list. words is never empty in that list, so
// the parsers read words[0] unchecked.
struct Line {
  std::string file;
  int number = 0;
  std::vector<std::string> words;
  [[noreturn]] void fail(const std::string& why) const {
    throw Error(file + ":" + std::to_string(number) + ": " + why);
  }
};

// Gives the folder without its slash: "a/b.txt" gives "a", and a bare name gives ".". A file in
// the root gives an empty string, which still works because readLines adds the "/" itself.
std::string directoryOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Appends to out and expands each include in place, so the result reads as if the included text
// had been pasted there.
void readLines(const std::string& path, std::vector<Line>& out, int depth) {
  std::ifstream in(path);
  if (!in) throw Error(path + ": cannot open sound source");
  std::string text;
  int number = 0;
  while (std::getline(in, text)) {
    ++number;
    // '#' starts a comment only at the start of a word: "F#4" is a note.
    for (size_t at = 0; at < text.size(); ++at)
      if (text[at] == '#' && (at == 0 || std::isspace((unsigned char)text[at - 1]))) {
        text.erase(at);
        break;
      }
    Line line{path, number, {}};
    std::istringstream words(text);
    for (std::string w; words >> w;) line.words.push_back(w);
    if (line.words.empty()) continue;
    if (line.words[0] == "include") {
      if (line.words.size() != 2) line.fail("include takes one file name");
      // The top file has depth 0, so includes may go five levels down. A file that includes itself
      // ends here instead of recursing without limit.
      if (depth > 4) line.fail("includes nested too deeply");
      // The name is taken relative to the including file, not to the working directory.
      readLines(directoryOf(path) + "/" + line.words[1], out, depth + 1);
      continue;
    }
    out.push_back(std::move(line));
  }
  if (in.bad()) throw Error(path + ": read error");
}

double number(const Line& line, const std::string& s) {
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  // strtod stops at the first character it cannot use, so "3s" leaves end on the 's' and fails. An
  // empty string leaves end on the terminator and needs its own test. isfinite refuses "inf",
  // "nan" and overflow such as 1e999.
  if (s.empty() || *end != '\0' || !std::isfinite(v)) line.fail("not a number: '" + s + "'");
  return v;
}

double frequency(const Line& line, const std::string& s) {
  double hz;
  // A note name is tried first; anything else has to be a plain number in hertz.
  if (noteFrequency(s, hz)) return hz;
  hz = number(line, s);
  if (hz <= 0) line.fail("frequency must be positive: '" + s + "'");
  return hz;
}

// "a:b[:c]" into numbers; exactly `n` parts.
std::vector<double> parts(const Line& line, const std::string& s, size_t n) {
  std::vector<double> out;
  std::stringstream ss(s);
  // An empty part in the middle, as in "1::2", is refused by number.
  for (std::string p; std::getline(ss, p, ':');) out.push_back(number(line, p));
  if (out.size() != n)
    line.fail("expected " + std::to_string(n) + " values joined by ':' in '" + s + "'");
  return out;
}

// Sets one key of a voice; false if the key is not a voice key.
bool setVoiceKey(Voice& v, const Line& line, const std::string& key, const std::string& val) {
  // A known key with a bad value throws. False therefore means only that the name is unknown, and
  // the caller may go on to try its own keys.
  if (key == "wave") {
    static const std::map<std::string, Wave> kWaves = {{"sine", Wave::Sine},
                                                       {"square", Wave::Square},
                                                       {"saw", Wave::Saw},
                                                       {"triangle", Wave::Triangle},
                                                       {"noise", Wave::Noise}};
    auto it = kWaves.find(val);
    if (it == kWaves.end()) line.fail("unknown wave '" + val + "'");
    v.wave = it->second;
  } else if (key == "freq") {
    v.freq = frequency(line, val);
  } else if (key == "to") {
    v.to = frequency(line, val);
  } else if (key == "vib" || key == "trem" || key == "fm") {
    auto p = parts(line, val, 2);
    if (key == "vib") v.vibRate = p[0], v.vibDepth = p[1];
    if (key == "trem") v.tremRate = p[0], v.tremDepth = p[1];
    if (key == "fm") v.fmRatio = p[0], v.fmIndex = p[1];
  } else if (key == "lp") {
    // "lp=800" or "lp=400:3000" (glides over the note)
    if (val.find(':') != std::string::npos) {
      auto p = parts(line, val, 2);
      v.lp = p[0], v.lpTo = p[1];
    } else {
      v.lp = number(line, val);
    }
  } else if (key == "unison") {
    // The cast drops the fraction before the range is checked, so 2.9 counts as 2.
    v.unison = int(number(line, val));
    if (v.unison < 1 || v.unison > 8) line.fail("unison must be 1..8");
  } else if (key == "seed") {
    v.seed = uint32_t(number(line, val));
  } else {
    // Plain numeric keys map to pointers to members, so a new one needs only an entry here. Their
    // ranges, where limited, are checked later in checkVoice.
    static const std::map<std::string, double Voice::*> kNumbers = {
        {"sweep", &Voice::sweep},     {"gain", &Voice::gain},
        {"pan", &Voice::pan},         {"attack", &Voice::attack},
        {"decay", &Voice::decay},     {"sustain", &Voice::sustain},
        {"release", &Voice::release}, {"duty", &Voice::duty},
        {"hp", &Voice::hp},           {"q", &Voice::q},
        {"fmdecay", &Voice::fmDecay}, {"drive", &Voice::drive},
        {"detune", &Voice::detune},   {"width", &Voice::width}};
    auto it = kNumbers.find(key);
    if (it == kNumbers.end()) return false;
    v.*(it->second) = number(line, val);
  }
  return true;
}

// Runs once all keys of a line are read, so it sees the final values whatever the order of the
// keys.
void checkVoice(const Voice& v, const Line& line) {
  if (v.attack <= 0) line.fail("attack must be positive");
  if (v.duty <= 0 || v.duty >= 1) line.fail("duty must be between 0 and 1");
  if (v.gain < 0 || v.gain > 4) line.fail("gain out of range");
  if (v.pan < -1 || v.pan > 1) line.fail("pan must be -1..1");
}

std::pair<std::string, std::string> splitKey(const Line& line, const std::string& word) {
  // Splits at the first '=', so a value may itself contain one. "=3" and "freq=" are both refused.
  size_t eq = word.find('=');
  if (eq == std::string::npos || eq == 0 || eq + 1 == word.size())
    line.fail("expected key=value, got '" + word + "'");
  return {word.substr(0, eq), word.substr(eq + 1)};
}

struct Common {
  int channels = 1;
  double peak = 0.89;
  // Negative means not set: each renderer then puts in its own default, while an explicit 0 is
  // kept.
  double fadeIn = -1, fadeOut = -1;
};

// Handles the keywords both kinds share; false if the line is not one of them.
bool commonLine(Common& c, const Line& line) {
  // A keyword given twice is no error; the later line replaces the earlier one.
  const auto& w = line.words;
  if (w[0] == "channels") {
    if (w.size() != 2) line.fail("channels takes one value");
    c.channels = int(number(line, w[1]));
    if (c.channels != 1 && c.channels != 2) line.fail("channels must be 1 or 2");
  } else if (w[0] == "peak") {
    if (w.size() != 2) line.fail("peak takes one value");
    c.peak = number(line, w[1]);
    if (c.peak <= 0 || c.peak > 1) line.fail("peak must be in (0, 1]");
  } else if (w[0] == "fade") {
    if (w.size() != 3) line.fail("fade takes two values (in, out)");
    c.fadeIn = number(line, w[1]);
    c.fadeOut = number(line, w[2]);
  } else {
    return false;
  }
  return true;
}

Echo parseEcho(const Line& line, const std::string& a, const std::string& b, const std::string& c) {
  Echo e{number(line, a), number(line, b), number(line, c)};
  if (e.time <= 0 || e.time > 2) line.fail("echo time must be in (0, 2] s");
  // Feedback has to stay below 1 for the tail estimate in renderEffect, which divides by its
  // logarithm.
  if (e.feedback < 0 || e.feedback >= 0.95) line.fail("echo feedback must be in [0, 0.95)");
  return e;
}

// ---- Effects ----

Rendered renderEffect(const std::vector<Line>& lines) {
  Common common;
  Echo echo;
  double length = 0;
  // One sounding of a voice. A voice line with repeat becomes several of these, so the render loop
  // needs to know nothing of repeats.
  struct Placed {
    Voice voice;
    double at, dur, semis;
  };
  std::vector<Placed> voices;
  for (size_t i = 1; i < lines.size(); ++i) {
    const Line& line = lines[i];
    const auto& w = line.words;
    if (commonLine(common, line)) continue;
    if (w[0] == "echo") {
      if (w.size() != 4) line.fail("echo takes time, feedback and mix");
      echo = parseEcho(line, w[1], w[2], w[3]);
    } else if (w[0] == "length") {
      if (w.size() != 2) line.fail("length takes one value");
      length = number(line, w[1]);
      if (length <= 0 || length > 20) line.fail("length must be in (0, 20] s");
    } else if (w[0] == "voice") {
      Voice v;
      double at = 0, dur = 0.1, every = 0, rise = 0;
      int repeat = 1;
      for (size_t k = 1; k < w.size(); ++k) {
        auto [key, val] = splitKey(line, w[k]);
        // Voice keys win, so a key added below must not share a name with one of them.
        if (setVoiceKey(v, line, key, val)) continue;
        if (key == "at")
          at = number(line, val);
        else if (key == "dur")
          dur = number(line, val);
        else if (key == "repeat")
          repeat = int(number(line, val));
        else if (key == "every")
          every = number(line, val);
        else if (key == "rise")
          rise = number(line, val);
        else
          line.fail("unknown voice key '" + key + "'");
      }
      checkVoice(v, line);
      if (at < 0 || dur <= 0) line.fail("voice needs at >= 0 and dur > 0");
      if (repeat < 1 || repeat > 64) line.fail("repeat must be 1..64");
      // With at=0.1 every=0.2 repeat=3 rise=2 the copies start at 0.1, 0.3 and 0.5 s, shifted by
      // 0, 2 and 4. If every is left at 0 they all start together.
      for (int r = 0; r < repeat; ++r) voices.push_back({v, at + r * every, dur, r * rise});
    } else {
      line.fail("unknown keyword '" + w[0] + "' in an effect");
    }
  }
  if (voices.empty()) lines[0].fail("an effect needs at least one voice");
  // Zero can only mean that no length line was given, since such a line refuses 0. The length is
  // then the latest end of any voice, release included, plus room for the echo.
  if (length == 0) {
    for (const auto& p : voices)
      length = std::max(length, p.at + p.dur + std::max(p.voice.release, 0.0));
    // Counts the repeats until the echo falls to 1%. Feedback 0.5 gives ceil(6.64) = 7, so a time
    // of 0.25 s adds 1.75 s. Zero feedback needs the other branch: its logarithm is minus
    // infinity, which would give no tail at all instead of one repeat.
    if (echo.mix > 0 && echo.feedback > 0)
      length += echo.time * std::ceil(std::log(0.01) / std::log(echo.feedback));
    else if (echo.mix > 0)
      length += echo.time;
    // Adds a little room at the end and holds to the same 20 s limit as an explicit length.
    length = std::min(length + 0.02, 20.0);
  }
  Rendered out;
  out.audio = Buffer(common.channels, size_t(std::lround(length * kRate)));
  for (const auto& p : voices) render(p.voice, p.at, p.dur, p.semis, out.audio, false);
  // The echo runs over the finished mix, so all voices of an effect share it; in music each
  // instrument has its own.
  applyEcho(echo, out.audio, false);
  removeDc(out.audio, false);
  finish(out.audio, common.peak, common.fadeIn >= 0 ? common.fadeIn : 0.0015,
         common.fadeOut >= 0 ? common.fadeOut : 0.01);
  return out;
}

// ---- Music ----

struct Instrument {
  Voice voice;
  double gate = 0.9;    // share of the held steps a note sounds
  double len = 0;       // fixed note length in seconds (drums); 0: from the pattern
  double accent = 1.4;  // gain factor of accented hits ('X' or a note with '!')
  Echo echo;
};

// One slot of the pattern grid. A Hit starts a note, the Holds right after it lengthen it, and a
// Rest or another Hit ends that run.
struct Step {
  enum Kind { Hold, Rest, Hit } kind = Rest;
  std::vector<double> hz;  // empty: the instrument's own pitch (drums)
  bool accent = false;
};

std::vector<Step> parsePattern(const Line& line) {
  std::vector<Step> steps;
  // Words 0 and 1 are the keyword and the pattern's name.
  for (size_t k = 2; k < line.words.size(); ++k) {
    std::string tok = line.words[k];
    int count = 1;
    // The count is cut off first because the accent mark is looked for at the end of what remains.
    // "A4+F#4!*2" becomes two accented steps of two pitches each.
    if (size_t star = tok.find('*'); star != std::string::npos) {
      count = int(number(line, tok.substr(star + 1)));
      if (count < 1 || count > 256) line.fail("repeat count must be 1..256 in '" + tok + "'");
      tok = tok.substr(0, star);
    }
    Step s;
    if (tok == ".") {
      s.kind = Step::Hold;
    } else if (tok == "-") {
      s.kind = Step::Rest;
    } else if (tok == "x" || tok == "X") {
      s.kind = Step::Hit;
      s.accent = tok == "X";
    } else {
      s.kind = Step::Hit;
      if (!tok.empty() && tok.back() == '!') {
        s.accent = true;
        tok.pop_back();
      }
      std::stringstream ss(tok);
      for (std::string n; std::getline(ss, n, '+');) {
        double hz;
        if (!noteFrequency(n, hz)) line.fail("not a note, '.', '-', 'x' or 'X': '" + n + "'");
        s.hz.push_back(hz);
      }
      // Tokens such as "!" or "*4" get this far with no note name in them.
      if (s.hz.empty()) line.fail("empty note '" + line.words[k] + "'");
    }
    // A repeated note is struck again each time: "x*4" is four hits, while "x .*3" is one hit held
    // for four steps.
    for (int r = 0; r < count; ++r) steps.push_back(s);
  }
  if (steps.empty()) line.fail("empty pattern");
  return steps;
}

Rendered renderMusic(const std::vector<Line>& lines) {
  Common common;
  common.channels = 2;
  // Zero stands for not given, as a tempo line accepts only 30..300.
  double tempo = 0;
  int stepsPerBeat = 4;
  std::map<std::string, Instrument> instruments;
  std::vector<std::string> order;  // instruments in the order they are first played
  std::map<std::string, std::vector<Step>> patterns;
  struct Played {
    // steps and shift always grow by the same amount and share one index. The shift is kept per
    // step because a track may play the same pattern at different transpositions.
    std::vector<Step> steps;
    std::vector<double> shift;  // transposition of each step
    // The first play line of the track, named when its length does not match.
    Line where;
  };
  std::map<std::string, Played> tracks;

  for (size_t i = 1; i < lines.size(); ++i) {
    const Line& line = lines[i];
    const auto& w = line.words;
    if (commonLine(common, line)) continue;
    if (w[0] == "tempo") {
      if (w.size() != 2) line.fail("tempo takes one value");
      tempo = number(line, w[1]);
      if (tempo < 30 || tempo > 300) line.fail("tempo must be 30..300");
    } else if (w[0] == "steps") {
      if (w.size() != 2) line.fail("steps takes one value");
      stepsPerBeat = int(number(line, w[1]));
      if (stepsPerBeat < 1 || stepsPerBeat > 8) line.fail("steps must be 1..8");
    } else if (w[0] == "instrument") {
      if (w.size() < 2) line.fail("instrument needs a name");
      if (instruments.count(w[1])) line.fail("instrument '" + w[1] + "' defined twice");
      Instrument ins;
      for (size_t k = 2; k < w.size(); ++k) {
        auto [key, val] = splitKey(line, w[k]);
        if (setVoiceKey(ins.voice, line, key, val)) continue;
        if (key == "gate")
          ins.gate = number(line, val);
        else if (key == "len")
          ins.len = number(line, val);
        else if (key == "accent")
          ins.accent = number(line, val);
        else if (key == "echo") {
          auto p = parts(line, val, 3);
          // The parts go back to text so that parseEcho can apply its range checks; to_string
          // keeps six decimals.
          ins.echo =
              parseEcho(line, std::to_string(p[0]), std::to_string(p[1]), std::to_string(p[2]));
        } else {
          line.fail("unknown instrument key '" + key + "'");
        }
      }
      checkVoice(ins.voice, line);
      // Above 1 a note sounds on past its held steps, into whatever follows.
      if (ins.gate <= 0 || ins.gate > 1.5) line.fail("gate must be in (0, 1.5]");
      instruments.emplace(w[1], ins);
    } else if (w[0] == "pattern") {
      if (w.size() < 3) line.fail("pattern needs a name and steps");
      if (patterns.count(w[1])) line.fail("pattern '" + w[1] + "' defined twice");
      patterns[w[1]] = parsePattern(line);
    } else if (w[0] == "play") {
      if (w.size() < 3) line.fail("play needs an instrument and patterns");
      if (!instruments.count(w[1])) line.fail("unknown instrument '" + w[1] + "'");
      // Has to come before try_emplace, which creates the track and would make this test fail
      // every time.
      if (!tracks.count(w[1])) order.push_back(w[1]);
      // An existing track is kept, so several play lines for one instrument join end to end.
      Played& track = tracks.try_emplace(w[1], Played{{}, {}, line}).first->second;
      for (size_t k = 2; k < w.size(); ++k) {
        // NAME[@semitones][*count]
        std::string item = w[k];
        int count = 1;
        double shift = 0;
        // The count goes first because the shift is read up to the end of the item: "A@-5*2"
        // leaves "A@-5", then shift -5 and name "A".
        if (size_t star = item.find('*'); star != std::string::npos) {
          count = int(number(line, item.substr(star + 1)));
          if (count < 1 || count > 256) line.fail("repeat count must be 1..256 in '" + w[k] + "'");
          item = item.substr(0, star);
        }
        if (size_t at = item.find('@'); at != std::string::npos) {
          shift = number(line, item.substr(at + 1));
          item = item.substr(0, at);
        }
        // The steps are copied from a pattern already read, so a pattern has to stand above the
        // play lines that use it.
        auto it = patterns.find(item);
        if (it == patterns.end()) line.fail("unknown pattern '" + item + "'");
        for (int r = 0; r < count; ++r) {
          track.steps.insert(track.steps.end(), it->second.begin(), it->second.end());
          track.shift.insert(track.shift.end(), it->second.size(), shift);
        }
      }
    } else {
      line.fail("unknown keyword '" + w[0] + "' in music");
    }
  }
  // Checks on the whole source wait until here, since a steps line may come after the patterns it
  // governs. With 4 steps per beat a bar is 16 steps, so a pattern of 24 is refused.
  if (tempo == 0) lines[0].fail("music needs a tempo");
  // Every pattern is whole bars of four beats: a miscounted bar would shift all that follows.
  for (const Line& line : lines)
    if (line.words[0] == "pattern" && patterns.at(line.words[1]).size() % (4 * stepsPerBeat) != 0)
      line.fail("pattern '" + line.words[1] + "' is " +
                std::to_string(patterns.at(line.words[1]).size()) +
                " steps, not a whole number of bars of " + std::to_string(4 * stepsPerBeat));
  if (tracks.empty()) lines[0].fail("music needs at least one play line");
  // All tracks must match the first one in name order, because the render loop indexes each of
  // them up to songSteps.
  size_t songSteps = tracks.begin()->second.steps.size();
  for (const auto& [name, track] : tracks)
    if (track.steps.size() != songSteps)
      track.where.fail("track '" + name + "' is " + std::to_string(track.steps.size()) +
                       " steps long, but '" + tracks.begin()->first + "' is " +
                       std::to_string(songSteps));

  // Seconds per step: tempo 120 with 4 steps per beat gives 60 / 120 / 4 = 0.125.
  const double stepTime = 60.0 / tempo / stepsPerBeat;
  Rendered out;
  out.music = true;
  // Rounding once over the whole song avoids adding up an error per step.
  out.audio = Buffer(common.channels, size_t(std::lround(songSteps * stepTime * kRate)));
  for (const std::string& name : order) {
    const Instrument& ins = instruments.at(name);
    const Played& track = tracks.at(name);
    // A separate bus keeps the echo of this instrument off the others. It has the size of the song
    // buffer, so the two can be added sample by sample.
    Buffer bus(common.channels, out.audio.frames());
    for (size_t s = 0; s < songSteps; ++s) {
      const Step& step = track.steps[s];
      if (step.kind != Step::Hit) continue;
      // Starts at 1 for the hit itself. The songSteps bound below stops the count after one full
      // turn.
      size_t held = 1;
      // A note rings through the holds after it; the pattern wraps, so a note held over the end
      // of the song goes on at the start.
      while (held < songSteps && track.steps[(s + held) % songSteps].kind == Step::Hold) ++held;
      // A hit with three holds at 0.125 s per step and gate 0.9 sounds for 4 * 0.125 * 0.9 = 0.45
      // s. A fixed len ignores both holds and gate.
      double dur = ins.len > 0 ? ins.len : held * stepTime * ins.gate;
      // Copied for each hit, so neither the accent nor a note's pitch leaks into later steps.
      Voice v = ins.voice;
      if (step.accent) v.gain *= ins.accent;
      // An 'x' step keeps the instrument's own frequency, but the transposition still applies.
      if (step.hz.empty()) {
        render(v, s * stepTime, dur, track.shift[s], bus, true);
      } else {
        // The notes of a chord are rendered one by one into the same span of the bus.
        for (double hz : step.hz) {
          v.freq = hz;
          render(v, s * stepTime, dur, track.shift[s], bus, true);
        }
      }
    }
    applyEcho(ins.echo, bus, true);
    for (size_t k = 0; k < bus.data.size(); ++k) out.audio.data[k] += bus.data[k];
  }
  removeDc(out.audio, true);
  finish(out.audio, common.peak, common.fadeIn >= 0 ? common.fadeIn : 0.005,
         common.fadeOut >= 0 ? common.fadeOut : 0.005);
  return out;
}

}  // namespace

// Throws Error on bad input. The first line may itself come from an include, as only the flattened
// list is looked at.
Rendered renderSource(const std::string& path) {
  std::vector<Line> lines;
  readLines(path, lines, 0);
  // Also reached by a file that holds nothing but comments and blank lines.
  if (lines.empty()) throw Error(path + ": empty sound source");
  const Line& first = lines[0];
  if (first.words.size() != 1) first.fail("the first line must be 'effect' or 'music'");
  if (first.words[0] == "effect") return renderEffect(lines);
  if (first.words[0] == "music") return renderMusic(lines);
  // fail never returns, so no value is needed after it.
  first.fail("the first line must be 'effect' or 'music', not '" + first.words[0] + "'");
}

}  // namespace snd
