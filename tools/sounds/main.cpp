// pelvaro_soundgen SOURCE.txt OUT.mp3
// Renders one effect or music loop from its text source and writes it as a CBR MP3.
#include "score.h"

#include <lame/lame.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

void writeMp3(const snd::Buffer& audio, const std::string& path) {
  lame_global_flags* gf = lame_init();
  if (!gf) throw snd::Error("lame_init failed");
  lame_set_num_channels(gf, audio.channels);
  lame_set_in_samplerate(gf, snd::kRate);
  lame_set_out_samplerate(gf, snd::kRate);
  lame_set_mode(gf, audio.channels == 1 ? MONO : JOINT_STEREO);
  lame_set_VBR(gf, vbr_off);
  lame_set_brate(gf, 128);
  lame_set_quality(gf, 5);
  // The Info frame carries the encoder delay and padding so that a gapless decoder trims them;
  // no ID3 tag, so nothing in the file depends on when it was made.
  lame_set_bWriteVbrTag(gf, 1);
  lame_set_write_id3tag_automatic(gf, 0);
  if (lame_init_params(gf) < 0) {
    lame_close(gf);
    throw snd::Error(path + ": lame_init_params failed");
  }

  const size_t frames = audio.frames();
  std::vector<short> left(frames), right(frames);
  for (size_t i = 0; i < frames; ++i) {
    auto pcm = [](float s) {
      long v = std::lround(double(s) * 32767.0);
      return short(v > 32767 ? 32767 : (v < -32768 ? -32768 : v));
    };
    left[i] = pcm(audio.data[i * audio.channels]);
    right[i] = audio.channels == 2 ? pcm(audio.data[i * 2 + 1]) : left[i];
  }

  std::vector<unsigned char> mp3;
  std::vector<unsigned char> chunk(size_t(1.25 * 8192 + 7200) * 2);
  const size_t block = 8192;
  for (size_t at = 0; at < frames; at += block) {
    int n = int(std::min(block, frames - at));
    int got = lame_encode_buffer(gf, &left[at], audio.channels == 2 ? &right[at] : nullptr, n,
                                 chunk.data(), int(chunk.size()));
    if (got < 0) {
      lame_close(gf);
      throw snd::Error(path + ": lame_encode_buffer failed (" + std::to_string(got) + ")");
    }
    mp3.insert(mp3.end(), chunk.begin(), chunk.begin() + got);
  }
  int got = lame_encode_flush(gf, chunk.data(), int(chunk.size()));
  if (got < 0) {
    lame_close(gf);
    throw snd::Error(path + ": lame_encode_flush failed");
  }
  mp3.insert(mp3.end(), chunk.begin(), chunk.begin() + got);
  // The first frame was a placeholder; now that lengths are known, put the real tag there.
  std::vector<unsigned char> tag(4096);
  size_t tagSize = lame_get_lametag_frame(gf, tag.data(), tag.size());
  lame_close(gf);
  if (tagSize > 0 && tagSize <= mp3.size())
    std::copy(tag.begin(), tag.begin() + tagSize, mp3.begin());

  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) throw snd::Error(path + ": cannot write");
  bool ok = std::fwrite(mp3.data(), 1, mp3.size(), f) == mp3.size();
  ok = std::fclose(f) == 0 && ok;
  if (!ok) {
    std::remove(path.c_str());
    throw snd::Error(path + ": write failed");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s SOURCE.txt OUT.mp3\n", argv[0]);
    return 2;
  }
  try {
    snd::Rendered r = snd::renderSource(argv[1]);
    writeMp3(r.audio, argv[2]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pelvaro_soundgen: %s\n", e.what());
    std::remove(argv[2]);
    return 1;
  }
  return 0;
}
