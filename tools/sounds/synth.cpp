/*
 * Each voice is computed sample by sample and added to a shared float buffer, so several render()
 * calls can layer into one mix. Inside a call every unison copy has its own noise, filters, phase
 * and envelope, and the oscillator passes through low-pass, high-pass, drive and then level. The
 * echo, DC removal and final scaling work in place on the whole mix. finish() measures the peak of
 * what is there, so anything added after it is neither scaled nor faded.
 */
#include "synth.h"

#include <algorithm>
#include <cmath>

namespace snd {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Small fast generator of our own so that noise is the same on every build.
struct Noise {
  uint32_t s;
  // A zero state would stay zero through every shift and xor, so seed 0 is replaced by a fixed
  // non-zero one.
  explicit Noise(uint32_t seed) : s(seed ? seed : 0x9e3779b9u) {}
  double next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    // The top 24 bits give 0 to 16777215, mapped to -1 up to just below 1.
    return (s >> 8) * (2.0 / 16777216.0) - 1.0;
  }
};

// Correction that removes most of the aliasing of a hard saw or square edge.
double polyBlep(double t, double dt) {
  // `t` is the phase since the edge and `dt` the phase step per sample. Only the sample on either
  // side of the edge is changed: at t = 0 the result is -1, which puts a square's rising edge at
  // 0, halfway through the jump.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

// Zero-delay state-variable filter; gives low- and high-pass outputs.
struct Svf {
  double a1 = 0, a2 = 0, a3 = 0, k = 1.414, ic1 = 0, ic2 = 0;
  void set(double cutoff, double q) {
    // The tangent below runs off to infinity at half the sample rate, so the cutoff stops at 19845
    // Hz. ic1 and ic2 are left alone, which lets a sweep call set() in mid-note.
    cutoff = std::clamp(cutoff, 10.0, kRate * 0.45);
    double g = std::tan(kPi * cutoff / kRate);
    k = 1.0 / std::max(q, 0.1);
    a1 = 1.0 / (1.0 + g * (g + k));
    a2 = g * a1;
    a3 = g * a2;
  }
  // Returns the low-pass output; high-pass goes to `high`.
  double run(double x, double* high = nullptr) {
    double v3 = x - ic2;
    double v1 = a1 * ic1 + a2 * v3;
    double v2 = ic2 + a2 * ic1 + a3 * v3;
    ic1 = 2 * v1 - ic1;
    ic2 = 2 * v2 - ic2;
    if (high) *high = x - k * v1 - v2;
    return v2;
  }
};

// Attack, exponential decay towards the sustain level, then a release curve after the note,
// stepped one sample at a time.
class Envelope {
 public:
  Envelope(const Voice& v, double dur)
      : sustain_(v.sustain >= 0 ? v.sustain : (v.decay > 0 ? 0.0 : 1.0)),
        attack_(v.attack * kRate),
        held_(dur * kRate),
        release_(v.release * kRate),
        decayStep_(v.decay > 0 ? std::exp(-1.0 / (v.decay * kRate)) : 1.0),
        hasDecay_(v.decay > 0) {}

  double next() {
    const double i = double(n_++);
    if (i < held_) {
      if (i < attack_) return last_ = i / attack_;
      if (!hasDecay_) return last_ = sustain_;
      // fall_ starts at 1, so the decay takes over where the attack ends. With sustain 0 the level
      // is about 0.37 after one decay time.
      last_ = sustain_ + (1 - sustain_) * fall_;
      fall_ *= decayStep_;
      return last_;
    }
    if (release_ <= 0) return 0.0;
    // last_ keeps the level the held part reached, so a note that ends during its attack is
    // released from there, without a jump. Halfway through the release a quarter of it is left.
    const double x = 1.0 - (i - held_) / release_;
    return x <= 0 ? 0.0 : last_ * x * x;
  }

 private:
  double sustain_, attack_, held_, release_, decayStep_;
  bool hasDecay_;
  double fall_ = 1.0, last_ = 0.0;
  long n_ = 0;
};

// Pitch, filter and tremolo change slowly: they are updated once per block of samples.
constexpr int kControlBlock = 16;

}  // namespace

void render(const Voice& v, double start, double dur, double semis, Buffer& out, bool wrap) {
  const size_t total = out.frames();
  if (total == 0 || dur <= 0) return;
  // A negative start is moved to 0, which keeps every frame position below non-negative.
  const long startFrame = std::max(0L, std::lround(start * kRate));
  const long frames = std::lround((dur + std::max(v.release, 0.0)) * kRate);
  const double shift = std::exp2(semis / 12.0);
  const double f0 = v.freq * shift;
  const double f1 = v.to > 0 ? v.to * shift : f0;
  const double glideTime = v.sweep > 0 ? v.sweep : dur;
  const double glideLog = std::log(f1 / f0);
  const int copies = std::max(v.unison, 1);
  // Detuned copies add up roughly by power, so four copies get half the gain each.
  const double copyGain = v.gain / std::sqrt(double(copies));
  // With duty 0.25 the mean is 0.25 - 0.75 = -0.5, the same as 2 * 0.25 - 1.
  const double dcSquare = 2 * v.duty - 1;  // a narrow square is not centred on zero
  const bool lpSweep = v.lp > 0 && v.lpTo > 0 && v.lpTo != v.lp;
  // Scales the tanh curve so that an input of 1 still comes out as 1.
  const double driveNorm = v.drive > 0 ? 1.0 / std::tanh(1.0 + v.drive) : 1.0;

  for (int c = 0; c < copies; ++c) {
    // Three copies get -1, 0 and 1; the value drives both detune and pan.
    double spread = copies > 1 ? (2.0 * c / (copies - 1) - 1.0) : 0.0;
    double detune = std::exp2(v.detune * spread / 1200.0);
    double pan = std::clamp(v.pan + v.width * spread, -1.0, 1.0);
    double panL = std::cos((pan + 1) * kPi / 4), panR = std::sin((pan + 1) * kPi / 4);
    // Each copy gets its own seed, otherwise stacked noise copies would be the same signal.
    Noise noise(v.seed * 2654435761u + c * 40503u + 1);
    Svf lp, hp;
    if (v.lp > 0) lp.set(v.lp, v.q);
    if (v.hp > 0) hp.set(v.hp, 0.707);
    double phase = copies > 1 ? double(c) / copies : 0.0, modPhase = 0.0;

    Envelope env(v, dur);
    double dt = 0, trem = 1, fmIndex = v.fmIndex;
    for (long i = 0; i < frames; ++i) {
      const double level = env.next();
      long pos = startFrame + i;
      if (size_t(pos) >= total) {
        if (!wrap) break;
        pos %= long(total);
      }
      const double t = double(i) / kRate;
      // Runs at i = 0 too, so dt is set before the oscillator first uses it.
      if (i % kControlBlock == 0) {
        double f = f0;
        // Equal times give equal pitch ratios: a glide from 400 to 100 Hz passes 200 Hz halfway.
        if (f1 != f0) f = f0 * std::exp(glideLog * std::min(t / glideTime, 1.0));
        if (v.vibDepth != 0) f *= std::exp2(v.vibDepth / 12.0 * std::sin(2 * kPi * v.vibRate * t));
        dt = f * detune / kRate;
        if (lpSweep) lp.set(v.lp * std::pow(v.lpTo / v.lp, std::min(t / dur, 1.0)), v.q);
        if (v.tremDepth > 0)
          trem = 1 - v.tremDepth * (0.5 + 0.5 * std::sin(2 * kPi * v.tremRate * t));
        if (v.fmDecay > 0) fmIndex = v.fmIndex * std::exp(-t / v.fmDecay);
      }

      double s = 0;
      switch (v.wave) {
        case Wave::Sine: {
          double mod = 0;
          if (v.fmIndex != 0) {
            mod = fmIndex * std::sin(2 * kPi * modPhase);
            // Stepping by dt makes the modulator follow glide, vibrato and detune.
            modPhase += dt * v.fmRatio;
            modPhase -= std::floor(modPhase);
          }
          s = std::sin(2 * kPi * phase + mod);
          break;
        }
        case Wave::Square: {
          s = phase < v.duty ? 1.0 : -1.0;
          s += polyBlep(phase, dt);
          double fall = phase - v.duty;  // phase since the falling edge
          if (fall < 0) fall += 1.0;
          s -= polyBlep(fall, dt);
          s -= dcSquare;
          break;
        }
        case Wave::Saw:
          s = 2 * phase - 1 - polyBlep(phase, dt);
          break;
        case Wave::Triangle:
          s = 4 * std::fabs(phase - 0.5) - 1;
          break;
        case Wave::Noise:
          s = noise.next();
          break;
      }
      phase += dt;
      phase -= std::floor(phase);

      if (v.lp > 0) s = lp.run(s);
      if (v.hp > 0) {
        double high;
        hp.run(s, &high);
        s = high;
      }
      if (v.drive > 0) s = std::tanh(s * (1.0 + v.drive)) * driveNorm;
      s *= level * trem * copyGain;

      float* frame = &out.data[size_t(pos) * out.channels];
      if (out.channels == 1) {
        frame[0] += float(s);
      } else {
        frame[0] += float(s * panL);
        frame[1] += float(s * panR);
      }
    }
  }
}

void applyEcho(const Echo& e, Buffer& buf, bool wrap) {
  if (e.time <= 0 || e.mix <= 0) return;
  const size_t n = buf.frames();
  const size_t d = std::max<size_t>(1, size_t(std::lround(e.time * kRate)));
  const std::vector<float> dry = buf.data;
  std::vector<double> lineL(d, 0.0), lineR(d, 0.0);
  const int passes = wrap ? 2 : 1;
  size_t at = 0;
  for (int pass = 0; pass < passes; ++pass) {
    const bool write = pass == passes - 1;
    for (size_t i = 0; i < n; ++i, at = (at + 1) % d) {
      double yl = lineL[at], yr = lineR[at];
      if (buf.channels == 1) {
        lineL[at] = dry[i] + e.feedback * yl;
        if (write) buf.data[i] += float(e.mix * yl);
      } else {
        // Ping-pong: the echo bounces from left to right.
        double in = 0.5 * (dry[2 * i] + dry[2 * i + 1]);
        // The input enters on the left only and the lines feed each other: the first echo is left
        // at full mix, the second right times feedback, the third left times feedback squared. On
        // a loop the first pass only fills the lines.
        lineL[at] = in + e.feedback * yr;
        lineR[at] = e.feedback * yl;
        if (write) {
          buf.data[2 * i] += float(e.mix * yl);
          buf.data[2 * i + 1] += float(e.mix * yr);
        }
      }
    }
  }
}

void removeDc(Buffer& buf, bool wrap) {
  const double r = 1.0 - 2 * kPi * 20.0 / kRate;
  const size_t n = buf.frames();
  for (int c = 0; c < buf.channels; ++c) {
    double x1 = 0, y1 = 0;
    const int passes = wrap ? 2 : 1;
    for (int pass = 0; pass < passes; ++pass) {
      const bool write = pass == passes - 1;
      for (size_t i = 0; i < n; ++i) {
        float& s = buf.data[i * buf.channels + c];
        double y = s - x1 + r * y1;
        // Taken before the sample is overwritten, because the next step needs the input, not the
        // output. x1 and y1 carry over into the second pass.
        x1 = s;
        y1 = y;
        if (write) s = float(y);
      }
    }
  }
}

void finish(Buffer& buf, double peak, double fadeIn, double fadeOut) {
  float top = 0;
  for (float s : buf.data) top = std::max(top, std::fabs(s));
  // Silence is left as it is, which also avoids dividing by zero.
  if (top > 0) {
    const float scale = float(peak / top);
    for (float& s : buf.data) s *= scale;
  }
  const size_t n = buf.frames();
  auto fade = [&](double seconds, bool atStart) {
    // A fade longer than the buffer is cut to its length. Zero frames skip the loop, so the
    // division by m is never reached.
    size_t m = std::min(n, size_t(std::lround(seconds * kRate)));
    for (size_t i = 0; i < m; ++i) {
      float g = float(0.5 - 0.5 * std::cos(kPi * double(i) / double(m)));
      size_t frame = atStart ? i : n - 1 - i;
      for (int c = 0; c < buf.channels; ++c) buf.data[frame * buf.channels + c] *= g;
    }
  };
  fade(fadeIn, true);
  fade(fadeOut, false);
}

bool noteFrequency(const std::string& s, double& hz) {
  // Semitones above C, since octave numbers change at C.
  static const int kSemis[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (s.size() < 2 || s[0] < 'A' || s[0] > 'G') return false;
  int semi = kSemis[s[0] - 'A'];
  size_t i = 1;
  if (s[i] == '#') {
    ++semi;
    ++i;
  } else if (s[i] == 'b') {
    --semi;
    ++i;
  }
  if (i >= s.size()) return false;
  int octave = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    octave = octave * 10 + (s[i] - '0');
  }
  // A4 gives 12 * 5 + 9 = 69, so 440 Hz. Cb4 gives 59, the same as B3.
  int midi = 12 * (octave + 1) + semi;
  hz = 440.0 * std::exp2((midi - 69) / 12.0);
  return true;
}

}  // namespace snd
