// pelvaro_fontgen SOURCE.txt OUT_DIR
// Renders a bitmap font (BMFont text format, one PNG page) from a TrueType face: each glyph
// gets a vertical gradient fill, a dark outline and a drop shadow, drawn large so that labels
// can scale it down. The page holds only the characters the source lists, and is no larger
// than they need.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <png.h>

#include "source.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using art::Error;
using Colour = art::Rgba;

struct Stop {
  double at;
  Colour c;
};

// Settings from the source file. A size of 0 and an empty face or fill mark a missing line;
// readSource refuses those, so build need not check again.
struct Source {
  std::string path;
  std::string name;  // output base name: <name>.fnt, <name>_0.png
  std::string face;
  int size = 0;
  std::vector<Stop> fill;
  Colour outline;
  double outlineWidth = 0;
  Colour shadow;
  int shadowY = 0;
  std::vector<uint32_t> chars;  // code points, in the order listed
  int pageWidth = 1024;         // the widest page allowed
};

constexpr int kSpacing = 2;  // free pixels between glyphs on the page
const char* kFontDir = "/usr/share/fonts/truetype/dejavu/";

[[noreturn]] void fail(const std::string& file, const std::string& why) {
  throw Error(file + ": " + why);
}

Colour colour(const art::Row& r, size_t i) {
  try {
    return art::hex(r.at(i));
  } catch (const Error& e) {
    r.fail(e.what());
  }
}

// The code points of UTF-8 text; a malformed sequence or a control character fails the row.
std::vector<uint32_t> utf8(const art::Row& r, const std::string& s) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The top bits of the lead byte give the number of continuation bytes, or -1 if it cannot
    // start a sequence. In hex, C3 A9 has one: C3 masked with 1F leaves 3, and 3 shifted by six
    // bits plus 29 makes code point E9.
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0 || (extra > 0 && i + extra >= s.size())) r.fail("chars is not UTF-8");
    uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      const unsigned char d = static_cast<unsigned char>(s[i + k]);
      if ((d >> 6) != 2) r.fail("chars is not UTF-8");
      cp = (cp << 6) | (d & 0x3F);
    }
    if (cp < 32 || (cp >= 0x7F && cp < 0xA0)) r.fail("chars holds a control character");
    out.push_back(cp);
    i += extra + 1;
  }
  return out;
}

// A repeated keyword replaces the earlier value, except chars, whose characters add up over
// several lines.
Source readSource(const std::string& path) {
  Source src;
  src.path = path;
  size_t slash = path.find_last_of('/');
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  // The file name up to its last dot, so fonts/title.txt gives title.fnt and title_0.png.
  src.name = base.substr(0, base.rfind('.'));
  // Width 0 is a legal outline, so a flag has to record that the line was there.
  bool haveOutline = false;
  for (const art::Row& r : art::readTable(path)) {
    const std::string& key = r.cells[0];
    auto need = [&](size_t n) {
      if (r.size() != n) r.fail("'" + key + "' takes " + std::to_string(n - 1) + " values");
    };
    if (key == "face") {
      need(2);
      src.face = r.cells[1][0] == '/' ? r.cells[1] : kFontDir + r.cells[1];
    } else if (key == "size") {
      need(2);
      src.size = int(r.num(1));
      if (src.size < 8 || src.size > 200) r.fail("size must be 8..200");
    } else if (key == "fill") {
      // fill POS COLOUR [POS COLOUR ...]: gradient stops from the cap top (0) to the baseline (1)
      if (r.size() < 3 || r.size() % 2 == 0) r.fail("fill takes pairs of position and colour");
      src.fill.clear();
      for (size_t i = 1; i < r.size(); i += 2) src.fill.push_back({r.num(i), colour(r, i + 1)});
      for (size_t i = 1; i < src.fill.size(); ++i)
        if (src.fill[i].at < src.fill[i - 1].at) r.fail("fill stops must be in order");
    } else if (key == "outline") {
      need(3);
      src.outline = colour(r, 1);
      src.outlineWidth = r.num(2);
      if (src.outlineWidth < 0 || src.outlineWidth > 16) r.fail("outline width must be 0..16");
      haveOutline = true;
    } else if (key == "shadow") {
      need(3);
      src.shadow = colour(r, 1);
      src.shadowY = int(r.num(2));
      if (src.shadowY < 0 || src.shadowY > 16) r.fail("shadow offset must be 0..16");
    } else if (key == "chars") {
      // chars "TEXT": every character of TEXT (UTF-8), once.
      need(2);
      for (uint32_t cp : utf8(r, r.cells[1]))
        if (std::find(src.chars.begin(), src.chars.end(), cp) == src.chars.end())
          src.chars.push_back(cp);
    } else if (key == "page") {
      need(2);
      src.pageWidth = int(r.num(1));
      // x & (x - 1) is 0 for a power of two: 1024 & 1023 is 0, but 1000 & 999 is 992. The value is
      // an upper limit, and build may settle on a narrower page.
      if (src.pageWidth < 64 || src.pageWidth > 4096 || (src.pageWidth & (src.pageWidth - 1)))
        r.fail("page width must be a power of two, 64..4096");
    } else {
      r.fail("unknown keyword '" + key + "'");
    }
  }
  if (src.face.empty()) fail(path, "no 'face' line");
  if (src.size == 0) fail(path, "no 'size' line");
  if (src.fill.empty()) fail(path, "no 'fill' line");
  if (!haveOutline) fail(path, "no 'outline' line");
  // Without a chars line, printable ASCII.
  if (src.chars.empty())
    for (uint32_t c = 32; c <= 126; ++c) src.chars.push_back(c);
  return src;
}

// Coverage mask of a rendered glyph, placed relative to the pen on the baseline.
struct Mask {
  int left = 0, top = 0, w = 0, h = 0;  // top: pixels above the baseline, y down from there
  std::vector<uint8_t> a;
  // Zero outside the mask lets build sample the fill and the outline, which differ in size, over
  // one common cell.
  uint8_t at(int x, int y) const {  // x, y in mask pixels; 0 outside
    if (x < 0 || y < 0 || x >= w || y >= h) return 0;
    return a[size_t(y) * w + x];
  }
};

// Takes ownership of the glyph: the conversion destroys the outline and puts a bitmap glyph in its
// place, which is freed below. The caller must not use its handle afterwards.
Mask toMask(FT_Glyph glyph, const std::string& what) {
  if (FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1))
    throw Error("cannot render " + what);
  auto* bg = reinterpret_cast<FT_BitmapGlyph>(glyph);
  Mask m;
  m.left = bg->left;
  m.top = bg->top;
  m.w = int(bg->bitmap.width);
  m.h = int(bg->bitmap.rows);
  m.a.resize(size_t(m.w) * m.h);
  // Source rows are pitch bytes apart, which can be more than the width; the mask stores them
  // without gaps.
  for (int y = 0; y < m.h; ++y)
    for (int x = 0; x < m.w; ++x)
      m.a[size_t(y) * m.w + x] = bg->bitmap.buffer[y * bg->bitmap.pitch + x];
  FT_Done_Glyph(glyph);
  return m;
}

struct Glyph {
  int id = 0;
  int w = 0, h = 0;  // cell size (0 for blank glyphs)
  int xoffset = 0, yoffset = 0, xadvance = 0;
  int x = 0, y = 0;         // place on the page
  std::vector<float> rgba;  // straight colour, w*h*4
};

// Blends linearly between neighbouring stops and holds the end colours outside them. With red 1 at
// position 0 and red 0 at position 1, t=0.25 gives red 0.75. stops must not be empty and must be
// in ascending order, as readSource ensures.
Colour gradient(const std::vector<Stop>& stops, double t) {
  if (t <= stops.front().at) return stops.front().c;
  for (size_t i = 1; i < stops.size(); ++i)
    if (t <= stops[i].at) {
      double span = stops[i].at - stops[i - 1].at;
      double u = span > 0 ? (t - stops[i - 1].at) / span : 1;
      const Colour &a = stops[i - 1].c, &b = stops[i].c;
      return {a.r + (b.r - a.r) * u, a.g + (b.g - a.g) * u, a.b + (b.b - a.b) * u,
              a.a + (b.a - a.a) * u};
    }
  return stops.back().c;
}

// Straight-alpha "over".
void over(float* dst, const Colour& c, double alpha) {
  double sa = c.a * alpha;
  // Also keeps the division below from being 0/0 where source and destination are both clear.
  if (sa <= 0) return;
  double da = dst[3];
  // With both alphas at 0.5, oa is 0.75; the colours weigh 0.5 and 0.25, and dividing by oa makes
  // the result straight colour again.
  double oa = sa + da * (1 - sa);
  for (int k = 0; k < 3; ++k) {
    double sc = k == 0 ? c.r : (k == 1 ? c.g : c.b);
    dst[k] = float((sc * sa + dst[k] * da * (1 - sa)) / oa);
  }
  dst[3] = float(oa);
}

void writePng(const std::string& path, int w, int h, const std::vector<uint8_t>& rgba) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) throw Error(path + ": cannot write");
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // libpng reports an error by jumping back to setjmp, so this block serves failed setup and
  // failed writing alike and removes the partial file. The order of the tests keeps png_jmpbuf
  // away from a null png.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    std::remove(path.c_str());
    throw Error(path + ": PNG write failed");
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 9);
  png_write_info(png, info);
  for (int y = 0; y < h; ++y) png_write_row(png, const_cast<png_bytep>(&rgba[size_t(y) * w * 4]));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Buffered data may be written as late as this, so a full disk can first show here.
  if (std::fclose(f) != 0) throw Error(path + ": write failed");
}

// Renders the glyphs into cells of their own, packs the cells onto one page, then writes the PNG
// and the .fnt text that describes it. Glyph positions are unknown until packing is done, so the
// page is drawn from the stored cells.
void build(const Source& src, const std::string& outDir) {
  FT_Library lib;
  if (FT_Init_FreeType(&lib)) throw Error("FreeType init failed");
  FT_Face face;
  if (FT_New_Face(lib, src.face.c_str(), 0, &face))
    fail(src.path, "cannot load font file " + src.face);
  FT_Set_Pixel_Sizes(face, 0, src.size);
  FT_Stroker stroker;
  FT_Stroker_New(lib, &stroker);
  // FreeType takes the radius in 1/64 pixel, so 1.5 becomes 96.
  FT_Stroker_Set(stroker, FT_Fixed(std::lround(src.outlineWidth * 64)), FT_STROKER_LINECAP_ROUND,
                 FT_STROKER_LINEJOIN_ROUND, 0);

  // Rounded up so that whole-pixel layout leaves room for a fractional outline: 1.5 reserves 2.
  const int ow = int(std::ceil(src.outlineWidth));
  const int ascender = int(std::lround(face->size->metrics.ascender / 64.0));
  const int lineHeight = int(std::lround(face->size->metrics.height / 64.0)) + 2 * ow + src.shadowY;
  const int base = ascender + ow;
  // The gradient runs from the top of the capitals to the baseline, the same for every glyph.
  double capTop = src.size * 0.73;
  // The height of H replaces the estimate from the size, which stays in use if loading H reports
  // an error.
  if (FT_Load_Char(face, 'H', FT_LOAD_NO_BITMAP) == 0)
    capTop = face->glyph->metrics.horiBearingY / 64.0;

  std::vector<Glyph> glyphs;
  for (uint32_t id : src.chars) {
    std::string what = "glyph " + std::to_string(id) + " of " + src.face;
    // Checked first because FT_Load_Char does not fail for an unmapped character but loads the
    // face's missing-glyph shape.
    if (FT_Get_Char_Index(face, id) == 0) fail(src.path, "the font has no " + what);
    if (FT_Load_Char(face, id, FT_LOAD_NO_BITMAP)) fail(src.path, "cannot load " + what);
    Glyph g;
    g.id = id;
    const int advance = int(std::lround(face->glyph->advance.x / 64.0));
    g.xadvance = advance + (ow + 1) / 2;  // some room for the outlines between neighbours
    FT_Glyph shape;
    // A copy of its own, since the next load overwrites the face's glyph slot.
    if (FT_Get_Glyph(face->glyph, &shape)) fail(src.path, "cannot copy " + what);
    if (face->glyph->outline.n_contours == 0) {  // blank (space)
      FT_Done_Glyph(shape);
      // A blank keeps its advance and a zero size, so it is listed in the .fnt but takes no space
      // on the page.
      glyphs.push_back(std::move(g));
      continue;
    }
    FT_Glyph stroked;
    // Stroking replaces the glyph it is given, and the plain shape is still needed for the fill.
    FT_Glyph_Copy(shape, &stroked);
    if (FT_Glyph_Stroke(&stroked, stroker, 1)) fail(src.path, "cannot stroke " + what);
    Mask fill = toMask(shape, what);
    Mask edge = toMask(stroked, what);

    // Cell: the outline's box (it contains the fill), plus the shadow below.
    const int left = std::min(edge.left, fill.left), top = std::max(edge.top, fill.top);
    const int right = std::max(edge.left + edge.w, fill.left + fill.w);
    // Negative for a glyph that floats above the baseline: top 30 with 10 rows gives -20, and the
    // cell height is then 30 - 20 = 10 before the shadow.
    const int bottom = std::max(edge.h - edge.top, fill.h - fill.top);  // below the baseline
    g.w = right - left;
    g.h = top + bottom + src.shadowY;
    // Part of the room added to xadvance goes to the left side: with ow at 3 the advance grows by
    // 2 and the offset by 1.
    g.xoffset = left + (ow + 1) / 4;
    // Distance from the top of the line down to the cell: base 32 and top 27 give 5.
    g.yoffset = base - top;
    g.rgba.assign(size_t(g.w) * g.h * 4, 0.f);
    for (int y = 0; y < g.h; ++y) {
      const double yAbove = top - y - 0.5;  // pixel centre above the baseline
      // 0 at the cap top and 1 at the baseline. With capTop 24, a pixel 12 above the baseline
      // gives 0.5, and one 6 below it gives 1.25.
      const double t = (capTop - yAbove) / capTop;
      const Colour fc = gradient(src.fill, t);
      for (int x = 0; x < g.w; ++x) {
        auto outer = [&](int sx, int sy) {
          // The outline layer covers the stroke and the inside of the glyph.
          int e = edge.at(sx - (edge.left - left), sy - (top - edge.top));
          int f = fill.at(sx - (fill.left - left), sy - (top - fill.top));
          return std::max(e, f) / 255.0;
        };
        float* px = &g.rgba[(size_t(y) * g.w + x) * 4];
        // Layers go on from bottom to top: shadow, outline, fill. The shadow is the outline layer
        // sampled shadowY rows higher, which moves it down by that much.
        if (src.shadowY > 0) over(px, src.shadow, outer(x, y - src.shadowY));
        over(px, src.outline, outer(x, y));
        over(px, fc, fill.at(x - (fill.left - left), y - (top - fill.top)) / 255.0);
      }
    }
    glyphs.push_back(std::move(g));
  }
  FT_Stroker_Done(stroker);
  // Copied before FT_Done_Face, which frees the name.
  std::string family = face->family_name ? face->family_name : "unknown";
  const bool bold = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
  FT_Done_Face(face);
  FT_Done_FreeType(lib);

  // Shelf packing, tallest first, spacing between cells and at the page edges; of the page
  // widths up to the largest allowed, the one that gives the smallest page.
  std::vector<Glyph*> order;
  // order points into glyphs, so glyphs must not grow or be reordered from here on.
  for (auto& g : glyphs)
    if (g.w > 0) order.push_back(&g);
  // A stable sort keeps glyphs of equal height in the order of the source, so the layout is
  // repeatable.
  std::stable_sort(order.begin(), order.end(),
                   [](const Glyph* a, const Glyph* b) { return a->h > b->h; });
  // Returns the page height needed at this width, or -1 if a glyph is too wide for it; positions
  // are stored only with place set. At width 64 with two glyphs 30 wide, the first goes to x=2 and
  // the second would need 34 + 30 + 2 = 66, so it opens a new shelf.
  auto pack = [&](int width, bool place) {
    int x = kSpacing, y = kSpacing, shelf = 0;
    for (Glyph* g : order) {
      if (g->w + 2 * kSpacing > width) return -1;
      if (x + g->w + kSpacing > width) {
        x = kSpacing;
        y += shelf + kSpacing;
        shelf = 0;
      }
      if (place) {
        g->x = x;
        g->y = y;
      }
      x += g->w + kSpacing;
      shelf = std::max(shelf, g->h);
    }
    return y + shelf + kSpacing;
  };
  int pageWidth = 0, pageHeight = 0;
  for (int w = 64; w <= src.pageWidth; w += 16) {
    const int h = pack(w, false);
    // The comparison is strict, so among equal areas the narrowest page wins, being tried first.
    if (h > 0 && h <= 4096 && (pageWidth == 0 || long(w) * h < long(pageWidth) * pageHeight))
      pageWidth = w, pageHeight = h;
  }
  if (pageWidth == 0) fail(src.path, "glyphs do not fit on one page; use a wider page");
  // The trials stored no positions, so the chosen width is packed once more.
  pack(pageWidth, true);

  std::vector<uint8_t> page(size_t(pageWidth) * pageHeight * 4, 0);
  for (const Glyph* g : order)
    for (int gy = 0; gy < g->h; ++gy)
      for (int gx = 0; gx < g->w; ++gx) {
        const float* s = &g->rgba[(size_t(gy) * g->w + gx) * 4];
        uint8_t* d = &page[(size_t(g->y + gy) * pageWidth + g->x + gx) * 4];
        for (int k = 0; k < 4; ++k) d[k] = uint8_t(std::clamp(std::lround(s[k] * 255.0), 0L, 255L));
        // A pixel whose alpha rounds to 0 drops its colour too, so invisible pixels have the same
        // bytes.
        if (d[3] == 0) d[0] = d[1] = d[2] = 0;
      }
  const std::string pageName = src.name + "_0.png";
  writePng(outDir + "/" + pageName, pageWidth, pageHeight, page);

  std::ostringstream fnt;
  fnt << "info face=\"" << family << "\" size=" << src.size << " bold=" << (bold ? 1 : 0)
      << " italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 padding=0,0,0,0 spacing="
      << kSpacing << "," << kSpacing << " outline=" << ow << "\n";
  fnt << "common lineHeight=" << lineHeight << " base=" << base << " scaleW=" << pageWidth
      << " scaleH=" << pageHeight << " pages=1 packed=0\n";
  fnt << "page id=0 file=\"" << pageName << "\"\n";
  fnt << "chars count=" << glyphs.size() << "\n";
  // Written in source order with blanks included, which matches the count above.
  for (const Glyph& g : glyphs)
    fnt << "char id=" << g.id << " x=" << g.x << " y=" << g.y << " width=" << g.w
        << " height=" << g.h << " xoffset=" << g.xoffset << " yoffset=" << g.yoffset
        << " xadvance=" << g.xadvance << " page=0 chnl=15\n";
  fnt << "kernings count=0\n";
  const std::string fntPath = outDir + "/" + src.name + ".fnt";
  std::ofstream out(fntPath, std::ios::binary);
  out << fnt.str();
  // Flushing before the test makes it catch late write errors as well as a failed open.
  if (!out.flush()) throw Error(fntPath + ": write failed");
}

}  // namespace

// Exits with 2 for wrong usage and with 1 when reading or building fails.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s SOURCE.txt OUT_DIR\n", argv[0]);
    return 2;
  }
  try {
    build(readSource(argv[1]), argv[2]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pelvaro_fontgen: %s\n", e.what());
    return 1;
  }
  return 0;
}
