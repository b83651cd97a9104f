// The game's own PNG and JPEG decoding against SDL_image's, which it
// replaced: every kind of file decodes to the same RGBA pixels, and what does
// not decode fails quietly with a reason.
#include "engine/picture_codec.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
// jpeglib needs FILE and size_t declared first.
#include <jpeglib.h>

#include "engine/picture_format.h"

namespace eng {
namespace {

// The test pattern's value of channel `c` at (x, y), spread over 16 bits.
unsigned codecSample(int x, int y, int c) {
  return static_cast<unsigned>((x * 9176 + y * 20011 + c * 31337 + x * y * 613) & 0xFFFF);
}

void PNGCBAPI codecCollect(png_structp png, png_bytep data, size_t n) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(data), n);
}

struct PngKind {
  const char* name;
  int type;   // PNG_COLOR_TYPE_*
  int depth;  // bits a sample
  bool interlaced = false;
  int transparent = 0;  // palette: how many tRNS entries; grey, RGB: 1 for a key colour
};

// A 13 x 7 picture of the kind (odd sides, so packed rows end mid-byte), its
// samples taken from the pattern at the kind's depth. A palette has 2^depth
// entries; its tRNS entries run from clear through half to opaque.
std::string codecPng(const PngKind& k, int w = 13, int h = 7) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, codecCollect, nullptr);
  png_set_IHDR(png, info, w, h, k.depth, k.type,
               k.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  const int channels = k.type == PNG_COLOR_TYPE_GRAY         ? 1
                       : k.type == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                       : k.type == PNG_COLOR_TYPE_RGB        ? 3
                       : k.type == PNG_COLOR_TYPE_RGBA       ? 4
                                                             : 1;
  const unsigned top = (1u << k.depth) - 1;
  auto sample = [&](int x, int y, int c) { return codecSample(x, y, c) % (top + 1); };
  std::vector<png_color> palette;
  png_byte alpha[256];
  if (k.type == PNG_COLOR_TYPE_PALETTE) {
    for (unsigned i = 0; i <= top; ++i)
      palette.push_back({static_cast<png_byte>(i * 37), static_cast<png_byte>(255 - i * 11),
                         static_cast<png_byte>(i * 91)});
    png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    for (int i = 0; i < k.transparent; ++i)
      alpha[i] = static_cast<png_byte>(k.transparent == 1 ? 0 : i * 255 / (k.transparent - 1));
    if (k.transparent) png_set_tRNS(png, info, alpha, k.transparent, nullptr);
  } else if (k.transparent) {
    // The colour of pixel (3, 2) is the key.
    png_color_16 key{};
    key.gray = static_cast<png_uint_16>(sample(3, 2, 0));
    key.red = static_cast<png_uint_16>(sample(3, 2, 0));
    key.green = static_cast<png_uint_16>(sample(3, 2, 1));
    key.blue = static_cast<png_uint_16>(sample(3, 2, 2));
    png_set_tRNS(png, info, nullptr, 0, &key);
  }
  png_write_info(png, info);
  const size_t rowBytes = png_get_rowbytes(png, info);
  std::vector<std::vector<png_byte>> rows(h, std::vector<png_byte>(rowBytes, 0));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      for (int c = 0; c < channels; ++c) {
        const unsigned v = sample(x, y, c);
        const size_t bit = static_cast<size_t>((x * channels + c) * k.depth);
        if (k.depth == 16) {
          rows[y][bit / 8] = static_cast<png_byte>(v >> 8);
          rows[y][bit / 8 + 1] = static_cast<png_byte>(v);
        } else {
          rows[y][bit / 8] |= static_cast<png_byte>(v << (8 - k.depth - bit % 8));
        }
      }
    }
  }
  std::vector<png_bytep> pointers;
  for (auto& r : rows) pointers.push_back(r.data());
  png_write_image(png, pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

struct JpegKind {
  const char* name;
  int components;  // 1 grey, 3 colour, 4 CMYK
  int sampling;    // horizontal and vertical factor of the first component
  bool progressive = false;
  int restartRows = 0;
};

std::string codecJpeg(const JpegKind& k, int w = 37, int h = 21) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* mem = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &mem, &size);
  info.image_width = w;
  info.image_height = h;
  info.input_components = k.components;
  info.in_color_space = k.components == 1 ? JCS_GRAYSCALE : k.components == 3 ? JCS_RGB : JCS_CMYK;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 85, TRUE);
  info.comp_info[0].h_samp_factor = info.comp_info[0].v_samp_factor = k.sampling;
  if (k.progressive) jpeg_simple_progression(&info);
  info.restart_in_rows = k.restartRows;
  jpeg_start_compress(&info, TRUE);
  std::vector<unsigned char> row(static_cast<size_t>(w * k.components));
  while (info.next_scanline < info.image_height) {
    const int y = static_cast<int>(info.next_scanline);
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < k.components; ++c)
        row[static_cast<size_t>(x * k.components + c)] =
            static_cast<unsigned char>(codecSample(x, y, c) >> 8);
    JSAMPROW p = row.data();
    jpeg_write_scanlines(&info, &p, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::string out(reinterpret_cast<char*>(mem), size);
  std::free(mem);
  return out;
}

// The RGBA bytes of a surface, row after row.
std::vector<uint8_t> codecPixels(const SDL_Surface* s) {
  std::vector<uint8_t> px;
  for (int y = 0; y < s->h; ++y) {
    const auto* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
    px.insert(px.end(), row, row + s->w * 4);
  }
  return px;
}

// What SDL_image and a conversion to RGBA32 made of the file.
std::vector<uint8_t> sdlImagePixels(const std::string& data) {
  SDL_Surface* raw = IMG_Load_RW(SDL_RWFromConstMem(data.data(), static_cast<int>(data.size())), 1);
  if (!raw) return {};
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(raw);
  if (!rgba) return {};
  std::vector<uint8_t> px = codecPixels(rgba);
  SDL_FreeSurface(rgba);
  return px;
}

// Ours, through the header checks as the game reads a file.
std::vector<uint8_t> ourPixels(const std::string& data, std::string* why = nullptr) {
  PictureHeader header;
  std::string reason;
  if (!inspectPicture(data, header, &reason)) {
    if (why) *why = reason;
    return {};
  }
  SurfacePtr s = decodePicture(data, header, &reason);
  if (why) *why = reason;
  return s ? codecPixels(s.get()) : std::vector<uint8_t>();
}

TEST(PictureCodecTest, EveryKindOfPngDecodesAsSdlImageDid) {
  const PngKind kinds[] = {
      {"grey 1", PNG_COLOR_TYPE_GRAY, 1},
      {"grey 2", PNG_COLOR_TYPE_GRAY, 2},
      {"grey 4", PNG_COLOR_TYPE_GRAY, 4},
      {"grey 8", PNG_COLOR_TYPE_GRAY, 8},
      {"grey 16", PNG_COLOR_TYPE_GRAY, 16},
      {"grey and alpha 8", PNG_COLOR_TYPE_GRAY_ALPHA, 8},
      {"grey and alpha 16", PNG_COLOR_TYPE_GRAY_ALPHA, 16},
      {"RGB 8", PNG_COLOR_TYPE_RGB, 8},
      {"RGB 16", PNG_COLOR_TYPE_RGB, 16},
      {"RGB 8, a key colour", PNG_COLOR_TYPE_RGB, 8, false, 1},
      {"RGBA 8", PNG_COLOR_TYPE_RGBA, 8},
      {"RGBA 16", PNG_COLOR_TYPE_RGBA, 16},
      {"palette 1", PNG_COLOR_TYPE_PALETTE, 1},
      {"palette 2", PNG_COLOR_TYPE_PALETTE, 2},
      {"palette 4", PNG_COLOR_TYPE_PALETTE, 4},
      {"palette 8", PNG_COLOR_TYPE_PALETTE, 8},
      {"palette 8, one entry clear", PNG_COLOR_TYPE_PALETTE, 8, false, 1},
      {"palette 4, five entries see-through", PNG_COLOR_TYPE_PALETTE, 4, false, 5},
      {"palette 8, every entry with its alpha", PNG_COLOR_TYPE_PALETTE, 8, false, 256},
      {"RGBA 8 interlaced", PNG_COLOR_TYPE_RGBA, 8, true},
      {"palette 2 interlaced", PNG_COLOR_TYPE_PALETTE, 2, true},
      {"grey 16 interlaced", PNG_COLOR_TYPE_GRAY, 16, true},
  };
  for (const PngKind& k : kinds) {
    SCOPED_TRACE(k.name);
    const std::string png = codecPng(k);
    const std::vector<uint8_t> theirs = sdlImagePixels(png);
    ASSERT_EQ(theirs.size(), 13u * 7u * 4u) << IMG_GetError();
    EXPECT_EQ(ourPixels(png), theirs);
  }
}

// Where SDL_image got a key colour wrong, the key's own pixels, and only
// they, come out clear: a 16-bit key is compared at 16 bits, and a grey
// picture with a key stays grey.
TEST(PictureCodecTest, AKeyColourClearsExactlyItsPixels) {
  const PngKind kinds[] = {
      {"grey 8, a key colour", PNG_COLOR_TYPE_GRAY, 8, false, 1},
      {"RGB 16, a key colour", PNG_COLOR_TYPE_RGB, 16, false, 1},
  };
  for (const PngKind& k : kinds) {
    SCOPED_TRACE(k.name);
    const std::string png = codecPng(k);
    std::string why;
    const std::vector<uint8_t> px = ourPixels(png, &why);
    ASSERT_EQ(px.size(), 13u * 7u * 4u) << why;
    const unsigned top = (1u << k.depth) - 1;
    auto s = [&](int x, int y, int c) { return codecSample(x, y, c) % (top + 1); };
    for (int y = 0; y < 7; ++y) {
      for (int x = 0; x < 13; ++x) {
        const uint8_t* p = &px[static_cast<size_t>((y * 13 + x) * 4)];
        const bool grey = k.type == PNG_COLOR_TYPE_GRAY;
        bool key = true;
        for (int c = 0; c < (grey ? 1 : 3); ++c) key = key && s(x, y, c) == s(3, 2, c);
        for (int c = 0; c < 3; ++c)
          EXPECT_EQ(p[c], k.depth == 16 ? s(x, y, grey ? 0 : c) >> 8 : s(x, y, grey ? 0 : c))
              << x << "," << y;
        EXPECT_EQ(p[3], key ? 0 : 255) << x << "," << y;
      }
    }
  }
}

TEST(PictureCodecTest, EveryKindOfJpegDecodesAsSdlImageDid) {
  const JpegKind kinds[] = {
      {"grey", 1, 1},
      {"colour, 4:4:4", 3, 1},
      {"colour, 4:2:0", 3, 2},
      {"progressive", 3, 2, true},
      {"restart markers every row", 3, 2, false, 1},
  };
  for (const JpegKind& k : kinds) {
    SCOPED_TRACE(k.name);
    const std::string jpg = codecJpeg(k);
    const std::vector<uint8_t> theirs = sdlImagePixels(jpg);
    ASSERT_EQ(theirs.size(), 37u * 21u * 4u) << IMG_GetError();
    EXPECT_EQ(ourPixels(jpg), theirs);
  }
}

// Data that pass the header checks and still do not decode: null, a reason,
// and nothing printed (the caller prints its one warning naming the file).
TEST(PictureCodecTest, WhatDoesNotDecodeFailsQuietlyWithAReason) {
  const std::string png = codecPng({"RGBA 8", PNG_COLOR_TYPE_RGBA, 8});
  const std::string jpg = codecJpeg({"colour", 3, 2});
  // The compressed data of the PNG replaced by bytes that are no zlib
  // stream, the checksum made right again, so only the decoder can tell.
  std::string badZlib = png;
  const size_t idat = badZlib.find("IDAT");
  ASSERT_NE(idat, std::string::npos);
  const size_t len = (static_cast<unsigned char>(badZlib[idat - 2]) << 8) |
                     static_cast<unsigned char>(badZlib[idat - 1]);
  for (size_t i = 0; i < len; ++i) badZlib[idat + 4 + i] = static_cast<char>(0xA5 ^ i);
  const uLong crc = ::crc32(::crc32(0, nullptr, 0),
                            reinterpret_cast<const Bytef*>(badZlib.data() + idat), len + 4);
  for (int b = 0; b < 4; ++b)
    badZlib[idat + 4 + len + b] = static_cast<char>((crc >> (24 - 8 * b)) & 0xFF);
  // The JPEG's Huffman tables emptied: the scan cannot be read.
  std::string badTables = jpg;
  for (size_t at = badTables.find("\xFF\xC4"); at != std::string::npos;
       at = badTables.find("\xFF\xC4", at + 2))
    for (size_t i = at + 5; i < at + 21; ++i) badTables[i] = 0;

  struct Case {
    const char* name;
    std::string data;
    PictureFormat format;
    int w, h;
  };
  // SDL_image gave a CMYK JPEG's inks as colours and its black as alpha.
  const std::string cmyk = codecJpeg({"CMYK", 4, 1});
  const Case cases[] = {
      {"a CMYK JPEG", cmyk, PictureFormat::Jpeg, 37, 21},
      {"a PNG whose data are no zlib stream", badZlib, PictureFormat::Png, 13, 7},
      {"a JPEG without Huffman codes", badTables, PictureFormat::Jpeg, 37, 21},
      {"a PNG said to be larger than it is", png, PictureFormat::Png, 14, 7},
      {"a JPEG said to be smaller than it is", jpg, PictureFormat::Jpeg, 37, 20},
      {"a JPEG read as a PNG", jpg, PictureFormat::Png, 37, 21},
      {"a PNG read as a JPEG", png, PictureFormat::Jpeg, 13, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PictureHeader header;
    header.format = c.format;
    header.width = c.w;
    header.height = c.h;
    std::string why;
    testing::internal::CaptureStderr();
    SurfacePtr s = decodePicture(c.data, header, &why);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(s, nullptr);
    EXPECT_NE(why, "");
  }
}

// A screenshot: the frame's pixels (0xRRGGBBAA words) written as a PNG that
// decodes to them again, with SDL_image as with ours.
TEST(PictureCodecTest, WritesAPngThatReadsBackTheSame) {
  const int w = 31, h = 17;
  std::vector<uint32_t> frame;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      frame.push_back((codecSample(x, y, 0) << 16) | codecSample(x, y, 1) | (x == y ? 0 : 0xFF));
  SDL_Surface* s =
      SDL_CreateRGBSurfaceWithFormatFrom(frame.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA8888);
  ASSERT_NE(s, nullptr);
  std::string png, why;
  ASSERT_TRUE(encodePng(s, png, &why)) << why;
  SDL_FreeSurface(s);
  std::vector<uint8_t> expected;
  for (uint32_t v : frame)
    for (int shift : {24, 16, 8, 0}) expected.push_back(static_cast<uint8_t>(v >> shift));
  EXPECT_EQ(ourPixels(png, &why), expected) << why;
  EXPECT_EQ(sdlImagePixels(png), expected);

  EXPECT_FALSE(encodePng(nullptr, png, &why));
}

// The codec's out-of-memory test replaces operator new, so it runs in a program
// of its own (out_of_memory/): here AddressSanitizer keeps its own, which
// tells a delete that does not match its new.
#if defined(__SANITIZE_ADDRESS__)
#define PELVARO_CODEC_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PELVARO_CODEC_ASAN 1
#endif
#endif
#ifdef PELVARO_CODEC_ASAN
TEST(PictureCodecTest, TheSanitizerStillSeesAMismatchedDelete) {
  EXPECT_DEATH(
      {
        // Made out of the compilers' sight: they would refuse it otherwise.
        int* (*volatile make)() = [] { return new int[4]; };
        int* bytes = make();
        delete bytes;
      },
      "alloc-dealloc-mismatch");
}
#endif

}  // namespace
}  // namespace eng
