// The sound generator's synthesiser: simple voices (oscillator, filter, envelope) mixed into
// float buffers. Everything is deterministic: noise comes from a seeded generator of our own.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace snd {

constexpr int kRate = 44100;

struct Error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

enum class Wave { Sine, Square, Saw, Triangle, Noise };

// One sound-making voice. Times in seconds, frequencies in Hz, pitch depths in semitones.
struct Voice {
  Wave wave = Wave::Sine;
  double freq = 440;
  double to = 0;     // end frequency of an exponential glide (0: none)
  double sweep = 0;  // glide time (0: the whole note)
  double gain = 0.5;
  double pan = 0;  // -1 left .. 1 right
  double attack = 0.002;
  double decay = 0;     // exponential decay time constant after the attack (0: hold)
  double sustain = -1;  // level the decay settles at (-1: 0 with a decay, 1 without)
  double release = 0.01;
  double duty = 0.5;  // square only
  double vibRate = 0, vibDepth = 0;
  double tremRate = 0, tremDepth = 0;
  double lp = 0, lpTo = 0;  // low-pass cutoff, optionally gliding to lpTo over the note
  double hp = 0;            // high-pass cutoff
  double q = 0.707;         // filter resonance
  double fmRatio = 0, fmIndex = 0, fmDecay = 0;  // sine only: modulator ratio and depth
  double drive = 0;                              // soft clipping amount (0: clean)
  int unison = 1;                                // stacked detuned copies
  double detune = 0;                             // spread of the copies in cents
  double width = 0.6;                            // stereo spread of the copies
  uint32_t seed = 1;
};

// Interleaved float samples.
struct Buffer {
  int channels = 1;
  std::vector<float> data;
  Buffer(int ch, size_t frames) : channels(ch), data(frames * ch, 0.f) {}
  size_t frames() const { return data.size() / channels; }
};

// Adds `voice` to `out`, starting at `start` and held for `dur` (plus its release). `semis`
// transposes it. With `wrap`, samples past the end continue at the start (for loops).
void render(const Voice& voice, double start, double dur, double semis, Buffer& out, bool wrap);

// Stereo ping-pong echo, mixed in place. On a loop the echo runs over it twice so that the tail
// of the end rings on into the start.
struct Echo {
  double time = 0, feedback = 0, mix = 0;
};
void applyEcho(const Echo& echo, Buffer& buf, bool wrap);

// Removes any DC offset (a gentle 20 Hz high-pass); on a loop it runs twice so the start
// continues from the end.
void removeDc(Buffer& buf, bool wrap);

// Scales to the given peak; then raised-cosine fades of `fadeIn`/`fadeOut` seconds at the ends.
void finish(Buffer& buf, double peak, double fadeIn, double fadeOut);

// Note names: "A4" = 440 Hz, "C#5", "Db3". Returns false if `s` is not a note.
bool noteFrequency(const std::string& s, double& hz);

}  // namespace snd
