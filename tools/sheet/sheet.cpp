// pelvaro_sheet ASSET_DIR OUT.png
// Lays every picture of the asset folder on one sheet for review: each scaled into a cell over a
// checkerboard (so that transparency shows), with its name and size under it.
#include "art.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kColumns = 8;
// kThumb leaves 8 pixels free on each side of a cell, (200 - 184) / 2. It has to stay a multiple
// of 8, because the checkerboard is laid in whole squares of 8, here 23 a side.
constexpr int kCell = 200, kThumb = 184, kCaption = 40, kMargin = 16, kHeader = 56;

// A cairo copy of a picture (premultiplied ARGB32); null if it does not decode.
cairo_surface_t* loadPicture(const std::string& path, int& w, int& h) {
  SDL_Surface* raw = IMG_Load(path.c_str());
  if (!raw) return nullptr;
  // One fixed format lets the loop below read each pixel as a 32-bit word with alpha in the top
  // byte, whatever the file held.
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(raw);
  if (!s) return nullptr;
  w = s->w;
  h = s->h;
  cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  unsigned char* dst = cairo_image_surface_get_data(out);
  const int stride = cairo_image_surface_get_stride(out);
  for (int y = 0; y < h; ++y) {
    // Rows are found by pitch and stride, not by width, as either surface may pad its rows.
    const auto* src =
        reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
    auto* row = reinterpret_cast<uint32_t*>(dst + y * stride);
    for (int x = 0; x < w; ++x) {
      const uint32_t p = src[x], a = p >> 24;
      // Adding 127 rounds the division to nearest: a channel of 200 at alpha 128 gives (25600 +
      // 127) / 255 = 100, and at alpha 255 it stays 200.
      auto pre = [&](int shift) { return ((((p >> shift) & 0xff) * a + 127) / 255) << shift; };
      row[x] = (a << 24) | pre(16) | pre(8) | pre(0);
    }
  }
  SDL_FreeSurface(s);
  // Cairo has to be told that its pixels were written directly, or it may draw from stale data.
  cairo_surface_mark_dirty(out);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s ASSET_DIR OUT.png\n", argv[0]);
    return 2;
  }
  try {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(argv[1])) {
      const std::string ext = e.path().extension().string();
      // The match is case-sensitive, and subfolders are not entered.
      if (e.is_regular_file() && (ext == ".png" || ext == ".jpg"))
        names.push_back(e.path().filename());
    }
    // Directory order is unspecified; sorting keeps the layout the same from run to run.
    std::sort(names.begin(), names.end());
    if (names.empty()) throw art::Error(std::string(argv[1]) + ": no pictures");
    // Rounds up, so 17 names give 24 / 8 = 3 rows.
    const int rows = int(names.size() + kColumns - 1) / kColumns;
    art::Canvas sheet(kMargin * 2 + kColumns * kCell,
                      kHeader + kMargin + rows * (kCell + kCaption));
    sheet.clear(art::hex("#2b2d3a"));
    cairo_t* cr = sheet.cr();
    art::TextStyle title;
    title.size = 26;
    art::textAt(cr, std::to_string(names.size()) + " pictures in " + fs::path(argv[1]).string(),
                kMargin, 38, title);
    art::TextStyle caption;
    caption.font = art::Font::CondensedBold;
    caption.fill = art::hex("#e8ecff");
    int broken = 0;
    for (size_t i = 0; i < names.size(); ++i) {
      // Index 10 falls in column 2 of row 1, at x = 16 + 400 and y = 56 + 240.
      const double cx = kMargin + (i % kColumns) * kCell,
                   cy = kHeader + (i / kColumns) * (kCell + kCaption);
      const double tx = cx + (kCell - kThumb) / 2.0, ty = cy + (kCell - kThumb) / 2.0;
      // Checkerboard under the picture.
      for (int by = 0; by < kThumb / 8; ++by)
        for (int bx = 0; bx < kThumb / 8; ++bx) {
          cairo_rectangle(cr, tx + bx * 8, ty + by * 8, 8, 8);
          art::fill(cr, ((bx + by) % 2) ? art::hex("#9a9aa6") : art::hex("#d6d6de"));
        }
      int w = 0, h = 0;
      cairo_surface_t* pic = loadPicture(std::string(argv[1]) + "/" + names[i], w, h);
      std::string size = pic ? std::to_string(w) + " x " + std::to_string(h) : "DOES NOT DECODE";
      if (pic) {
        // The cap of 1.0 keeps small pictures at their own size. A 368 x 92 one gets min(0.5, 2,
        // 1) = 0.5, so it covers 184 x 46 and sits 69 pixels down in the thumb area.
        const double scale = std::min({double(kThumb) / w, double(kThumb) / h, 1.0});
        cairo_save(cr);
        cairo_translate(cr, tx + (kThumb - w * scale) / 2, ty + (kThumb - h * scale) / 2);
        cairo_scale(cr, scale, scale);
        cairo_set_source_surface(cr, pic, 0, 0);
        // The filter belongs to the current source pattern, so it can only be set after the
        // source.
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_surface_destroy(pic);
      } else {
        // A picture that does not decode is counted and labelled, but the sheet is still written
        // and the exit status stays 0.
        ++broken;
      }
      caption.size = art::fitTextSize(cr, names[i], caption.font, 15, kCell - 8);
      art::textCentred(cr, names[i], cx + kCell / 2.0, cy + kCell + 8, caption);
      // A copy, so that the font and the red fill do not carry over to the next caption.
      art::TextStyle sizeStyle = caption;
      sizeStyle.size = 14;
      sizeStyle.font = art::Font::Regular;
      if (!pic) sizeStyle.fill = art::hex("#ff5a5a");
      art::textCentred(cr, size, cx + kCell / 2.0, cy + kCell + 27, sizeStyle);
    }
    sheet.savePng(argv[2]);
    std::printf("contact sheet: %zu pictures (%d broken) -> %s\n", names.size(), broken, argv[2]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pelvaro_sheet: %s\n", e.what());
    return 1;
  }
  return 0;
}
