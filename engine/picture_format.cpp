#include "engine/picture_format.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace eng {

namespace {

uint32_t crc32(const unsigned char* p, size_t n) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) c = table[(c ^ p[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

uint32_t be32(const unsigned char* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

unsigned be16(const unsigned char* p) { return (unsigned(p[0]) << 8) | p[1]; }

// Sides as the header states them; the caller applies its own limit.
int clampSide(uint32_t v) { return v > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int>(v); }

// libpng prints its own line to stderr for a damaged file before the decoder
// reports it, so a PNG is walked chunk by chunk first: a broken picture then
// gives exactly our one warning.
bool inspectPng(const unsigned char* p, size_t n, PictureHeader& header, std::string* why) {
  size_t pos = 8;
  bool first = true;
  while (pos + 12 <= n) {
    const uint32_t len = be32(p + pos);
    if (len > n - pos - 12) break;
    const unsigned char* type = p + pos + 4;
    if (be32(p + pos + 8 + len) != crc32(type, len + 4)) {
      *why = "damaged PNG (bad checksum)";
      return false;
    }
    if (first) {
      if (std::memcmp(type, "IHDR", 4) != 0 || len != 13) break;
      header.format = PictureFormat::Png;
      header.width = clampSide(be32(p + pos + 8));
      header.height = clampSide(be32(p + pos + 12));
      first = false;
    }
    if (std::memcmp(type, "IEND", 4) == 0) return true;
    pos += 12 + len;
  }
  *why = "damaged or truncated PNG";
  return false;
}

// Walks the segments from SOI to EOI, through the entropy-coded data after
// each scan. The frame header (SOF) gives the size; a file that ends before
// EOI was cut short, and libjpeg would quietly paint the rest grey.
bool inspectJpeg(const unsigned char* p, size_t n, PictureHeader& header, std::string* why) {
  bool haveFrame = false;
  size_t pos = 2;
  for (;;) {
    if (pos >= n) break;
    if (p[pos] != 0xFF) {
      *why = "damaged JPEG (no marker where one belongs)";
      return false;
    }
    while (pos < n && p[pos] == 0xFF) ++pos;  // fill bytes
    if (pos >= n) break;
    const unsigned char marker = p[pos++];
    if (marker == 0xD9) {
      if (!haveFrame) {
        *why = "damaged JPEG (no frame header)";
        return false;
      }
      header.format = PictureFormat::Jpeg;
      return true;
    }
    if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) continue;  // no length
    if (marker == 0xD8 || marker == 0x00) {
      *why = "damaged JPEG (stray marker)";
      return false;
    }
    if (pos + 2 > n) break;
    const unsigned len = be16(p + pos);
    if (len < 2) {
      *why = "damaged JPEG (bad segment length)";
      return false;
    }
    if (len > n - pos) break;
    const bool frame =
        marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (len < 8 || haveFrame) {
        *why = "damaged JPEG (bad frame header)";
        return false;
      }
      header.height = static_cast<int>(be16(p + pos + 3));
      header.width = static_cast<int>(be16(p + pos + 5));
      haveFrame = true;
    }
    pos += len;
    if (marker == 0xDA) {
      if (!haveFrame) {
        *why = "damaged JPEG (scan before the frame header)";
        return false;
      }
      // Entropy-coded data runs to the next marker; 0xFF00 is a stuffed byte
      // and 0xFFD0..D7 are restart markers inside the scan.
      while (pos < n) {
        if (p[pos] != 0xFF) {
          ++pos;
          continue;
        }
        if (pos + 1 >= n) break;
        const unsigned char next = p[pos + 1];
        if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
          pos += 2;
        } else if (next == 0xFF) {
          ++pos;
        } else {
          break;
        }
      }
      if (pos + 1 >= n) break;
    }
  }
  *why = "damaged or truncated JPEG";
  return false;
}

}  // namespace

bool inspectPicture(const std::string& data, PictureHeader& header, std::string* why) {
  std::string reason;
  const auto* p = reinterpret_cast<const unsigned char*>(data.data());
  const size_t n = data.size();
  bool ok = false;
  if (n >= 8 && std::memcmp(p, "\x89PNG\r\n\x1a\n", 8) == 0) {
    ok = inspectPng(p, n, header, &reason);
  } else if (n >= 3 && p[0] == 0xFF && p[1] == 0xD8 && p[2] == 0xFF) {
    ok = inspectJpeg(p, n, header, &reason);
  } else {
    reason = "not a PNG or JPEG picture";
  }
  if (!ok && why) *why = reason;
  return ok;
}

}  // namespace eng
