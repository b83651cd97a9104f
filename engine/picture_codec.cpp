#include "engine/picture_codec.h"

#include <SDL.h>
#include <png.h>

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>
// jpeglib needs FILE and size_t declared first.
#include <jpeglib.h>

namespace eng {

namespace {

// Points each of `rows` (one per row of the surface, made by the caller) at
// its row of pixels, top down, as libpng and libjpeg take them.
template <typename Row>
void pointAtRows(std::vector<Row>& rows, SDL_Surface* s) {
  for (size_t y = 0; y < rows.size(); ++y)
    rows[y] = static_cast<Row>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch;
}

// Keeps a failure's words; left empty (told as "no memory") when even they
// do not fit. Never throws: an exception must not cross libpng or a jump.
void noteFailure(std::string& to, const char* message) noexcept {
  try {
    to = message ? message : "unknown error";
  } catch (...) {
    to.clear();
  }
}

// What a decode works on. It lives in the caller's frame, so that nothing the
// error jump skips over needs destroying, and what was set before the jump
// still holds after it; libpng's state goes with it, however the decode ends.
struct PngReading {
  PngReading() = default;
  PngReading(const PngReading&) = delete;
  PngReading& operator=(const PngReading&) = delete;
  ~PngReading() {
    if (png) png_destroy_read_struct(&png, &info, nullptr);
  }
  const unsigned char* data = nullptr;
  size_t size = 0;
  size_t pos = 0;
  std::string failure;
  std::vector<png_bytep> rows;
  png_structp png = nullptr;
  png_infop info = nullptr;
};

// The error pointer is the reading's or writing's `failure`.
void PNGCBAPI pngFailed(png_structp png, png_const_charp message) {
  noteFailure(*static_cast<std::string*>(png_get_error_ptr(png)), message);
  png_longjmp(png, 1);
}

// libpng's warnings (a benign checksum, a stray chunk) would each print a
// line; the picture still decodes, so they are dropped as before.
void PNGCBAPI pngWarned(png_structp, png_const_charp) {}

void PNGCBAPI pngRead(png_structp png, png_bytep out, size_t n) {
  auto* r = static_cast<PngReading*>(png_get_io_ptr(png));
  if (n > r->size - r->pos) png_error(png, "the file ends inside the picture");
  std::memcpy(out, r->data + r->pos, n);
  r->pos += n;
}

// Every PNG colour type comes out as 8-bit RGBA: 16 bits are cut to their
// high byte, palettes, grey and the transparency chunk expanded, an alpha of
// 255 added where the picture has none. No gamma is applied: the pixels are
// drawn as the file holds them.
bool readPng(PngReading& r, SDL_Surface* out) {
  if (setjmp(png_jmpbuf(r.png))) return false;
  png_set_read_fn(r.png, &r, pngRead);
  png_read_info(r.png, r.info);
  const png_uint_32 w = png_get_image_width(r.png, r.info);
  const png_uint_32 h = png_get_image_height(r.png, r.info);
  if (w != static_cast<png_uint_32>(out->w) || h != static_cast<png_uint_32>(out->h)) {
    noteFailure(r.failure, "the picture's size is not its header's");
    return false;
  }
  const int type = png_get_color_type(r.png, r.info);
  png_set_strip_16(r.png);
  png_set_packing(r.png);
  png_set_expand(r.png);
  if (!(type & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(r.png);
  if (!(type & PNG_COLOR_MASK_ALPHA) && !png_get_valid(r.png, r.info, PNG_INFO_tRNS))
    png_set_add_alpha(r.png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(r.png);
  png_read_update_info(r.png, r.info);
  if (png_get_rowbytes(r.png, r.info) != static_cast<size_t>(w) * 4) {
    noteFailure(r.failure, "unexpected row layout");
    return false;
  }
  pointAtRows(r.rows, out);
  png_read_image(r.png, r.rows.data());
  png_read_end(r.png, nullptr);
  return true;
}

// Fills `out`, an RGBA32 surface of the header's size.
SurfacePtr decodePng(const std::string& data, SurfacePtr out, std::string* why) {
  PngReading r;
  r.data = reinterpret_cast<const unsigned char*>(data.data());
  r.size = data.size();
  r.rows.resize(static_cast<size_t>(out->h));
  r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r.failure, pngFailed, pngWarned);
  if (r.png) r.info = png_create_info_struct(r.png);
  if (!r.info || !readPng(r, out.get())) {
    if (why) *why = "cannot decode the PNG (" + (r.failure.empty() ? "no memory" : r.failure) + ")";
    return nullptr;
  }
  return out;
}

// libjpeg's error manager with the jump and the message beside it (the
// manager first, so the library's pointer to it leads to them).
struct JpegErrors {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  char failure[JMSG_LENGTH_MAX];
};

void jpegFailed(j_common_ptr info) {
  auto* e = reinterpret_cast<JpegErrors*>(info->err);
  info->err->format_message(info, e->failure);
  std::longjmp(e->jump, 1);
}

// libjpeg's warnings (corrupt data it decodes past) would print a line each.
void jpegSaidNothing(j_common_ptr) {}

// The error manager is in place before libjpeg is first called: making the
// decompressor allocates, and running out of memory there already jumps.
struct JpegReading {
  JpegReading() {
    info.err = jpeg_std_error(&errors.mgr);
    errors.mgr.error_exit = jpegFailed;
    errors.mgr.output_message = jpegSaidNothing;
  }
  JpegReading(const JpegReading&) = delete;
  JpegReading& operator=(const JpegReading&) = delete;
  // Sound on a decompressor never made, or half made: it frees only what
  // libjpeg's memory manager holds.
  ~JpegReading() { jpeg_destroy_decompress(&info); }
  JpegErrors errors{};
  jpeg_decompress_struct info{};
  std::vector<JSAMPROW> rows;
};

bool readJpeg(JpegReading& r, const std::string& data, SDL_Surface* out) {
  if (setjmp(r.errors.jump)) return false;
  jpeg_create_decompress(&r.info);
  jpeg_mem_src(&r.info, reinterpret_cast<const unsigned char*>(data.data()),
               static_cast<unsigned long>(data.size()));
  jpeg_read_header(&r.info, TRUE);
  if (r.info.image_width != static_cast<JDIMENSION>(out->w) ||
      r.info.image_height != static_cast<JDIMENSION>(out->h)) {
    std::snprintf(r.errors.failure, sizeof r.errors.failure,
                  "the picture's size is not its header's");
    return false;
  }
  // Grey and colour both come out as RGB with an alpha of 255.
  r.info.out_color_space = JCS_EXT_RGBA;
  r.info.quantize_colors = FALSE;
  jpeg_start_decompress(&r.info);
  if (r.info.output_width != r.info.image_width || r.info.output_height != r.info.image_height ||
      r.info.output_components != 4) {
    std::snprintf(r.errors.failure, sizeof r.errors.failure, "unexpected output layout");
    return false;
  }
  pointAtRows(r.rows, out);
  while (r.info.output_scanline < r.info.output_height) {
    const JDIMENSION line = r.info.output_scanline;
    if (jpeg_read_scanlines(&r.info, &r.rows[line], r.info.output_height - line) == 0) {
      std::snprintf(r.errors.failure, sizeof r.errors.failure, "no more lines");
      return false;
    }
  }
  jpeg_finish_decompress(&r.info);
  return true;
}

// Fills `out`, an RGBA32 surface of the header's size.
SurfacePtr decodeJpeg(const std::string& data, SurfacePtr out, std::string* why) {
  JpegReading r;
  r.rows.resize(static_cast<size_t>(out->h));
  if (!readJpeg(r, data, out.get())) {
    if (why) *why = std::string("cannot decode the JPEG (") + r.errors.failure + ")";
    return nullptr;
  }
  return out;
}

struct PngWriting {
  PngWriting() = default;
  PngWriting(const PngWriting&) = delete;
  PngWriting& operator=(const PngWriting&) = delete;
  ~PngWriting() {
    if (png) png_destroy_write_struct(&png, &info);
  }
  std::string* out = nullptr;
  std::string failure;
  std::vector<png_bytep> rows;
  png_structp png = nullptr;
  png_infop info = nullptr;
};

// A string that cannot grow is told to libpng as its own error, outside the
// handler: an exception must not unwind through libpng.
void PNGCBAPI pngWrite(png_structp png, png_bytep data, size_t n) {
  bool full = false;
  try {
    static_cast<PngWriting*>(png_get_io_ptr(png))->out->append(reinterpret_cast<char*>(data), n);
  } catch (...) {
    full = true;
  }
  if (full) png_error(png, "no memory for the encoded picture");
}
void PNGCBAPI pngFlush(png_structp) {}

bool writePng(PngWriting& w, SDL_Surface* rgba) {
  if (setjmp(png_jmpbuf(w.png))) return false;
  png_set_write_fn(w.png, &w, pngWrite, pngFlush);
  png_set_IHDR(w.png, w.info, static_cast<png_uint_32>(rgba->w), static_cast<png_uint_32>(rgba->h),
               8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(w.png, w.info);
  pointAtRows(w.rows, rgba);
  png_write_image(w.png, w.rows.data());
  png_write_end(w.png, nullptr);
  return true;
}

}  // namespace

SurfacePtr decodePicture(const std::string& data, const PictureHeader& header, std::string* why) {
  if (header.width <= 0 || header.height <= 0) {
    if (why) *why = "no picture size";
    return nullptr;
  }
  SurfacePtr out(
      SDL_CreateRGBSurfaceWithFormat(0, header.width, header.height, 32, SDL_PIXELFORMAT_RGBA32));
  if (!out) {
    if (why) *why = SDL_GetError();
    return nullptr;
  }
  return header.format == PictureFormat::Png ? decodePng(data, std::move(out), why)
                                             : decodeJpeg(data, std::move(out), why);
}

bool encodePng(SDL_Surface* surface, std::string& png, std::string* why) {
  auto fail = [why](std::string reason) {
    if (why) *why = std::move(reason);
    return false;
  };
  if (!surface || surface->w <= 0 || surface->h <= 0) return fail("no picture to write");
  SurfacePtr rgba(SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0));
  if (!rgba) return fail(SDL_GetError());
  PngWriting w;
  w.out = &png;
  w.rows.resize(static_cast<size_t>(rgba->h));
  w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &w.failure, pngFailed, pngWarned);
  if (w.png) w.info = png_create_info_struct(w.png);
  const size_t before = png.size();
  if (!w.info || !writePng(w, rgba.get())) {
    png.resize(before);  // no half picture left behind
    return fail("cannot encode the PNG (" + (w.failure.empty() ? "no memory" : w.failure) + ")");
  }
  return true;
}

}  // namespace eng
