// The picture decoder itself, past the checks in front of it: the fuzzer's
// PNG chunks get their checksums made right again (most of its changes
// would otherwise stop at the first wrong one, which the picture target
// sees), then the header is read and the data decoded as the texture cache
// decodes a file that passed its checks.
#include <SDL.h>
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/picture_codec.h"
#include "engine/picture_format.h"

namespace {

uint32_t readBe32(const unsigned char* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// Each whole chunk after the signature given the checksum of its type and data.
void mendChecksums(std::string& png) {
  static const char kSignature[] = "\x89PNG\r\n\x1a\n";
  if (png.size() < 8 || std::memcmp(png.data(), kSignature, 8) != 0) return;
  auto* p = reinterpret_cast<unsigned char*>(png.data());
  for (size_t pos = 8; png.size() - pos >= 12;) {
    const uint32_t len = readBe32(p + pos);
    if (len > png.size() - pos - 12) return;
    // PNG's checksum is zlib's CRC-32.
    const auto crc = static_cast<uint32_t>(::crc32(::crc32(0, nullptr, 0), p + pos + 4, len + 4));
    for (int b = 0; b < 4; ++b)
      p[pos + 8 + len + b] = static_cast<unsigned char>(crc >> (24 - 8 * b));
    pos += 12 + len;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  mendChecksums(bytes);
  eng::PictureHeader header;
  if (!eng::inspectPicture(bytes, header, nullptr)) return 0;
  // The game refuses sides over 8192 before decoding; here a smaller bound
  // keeps every run quick (a large surface is cleared before it is filled),
  // and a large size teaches the decoder nothing a small one does not.
  if (header.width <= 0 || header.height <= 0 ||
      static_cast<long long>(header.width) * header.height > 512 * 512)
    return 0;
  std::string why;
  eng::SurfacePtr s = eng::decodePicture(bytes, header, &why);
  if (s && (s->w != header.width || s->h != header.height ||
            s->format->format != SDL_PIXELFORMAT_RGBA32))
    std::abort();
  if (!s && why.empty()) std::abort();  // a failure always says why
  return 0;
}
