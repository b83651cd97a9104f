// Backend: drawing through SDL_Renderer, on a GL window where the machine has
// one and with SDL's software renderer otherwise or off screen. Needs SDL
// 2.0.18 or later (SDL_RenderGeometry), and libpng to write a screenshot.
// Cannot: run a shader of ours; a texture coordinate outside 0..1 is clamped,
// as SDL would refuse the whole batch. On SDL's fixed-function GL path it sets
// a little GL state of its own (a picture's storage, a fragment program) for
// Mesa's software rasterizer, only when the GL driver is llvmpipe.
#include "engine/sdl/sdl_renderer.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>

#include "engine/file_utils.h"
#include "engine/picture_bands.h"
#include "engine/picture_codec.h"
#include "engine/sdl_handles.h"
#include "engine/texture.h"
#include "engine/verbose.h"
#include "engine/view.h"

namespace eng {

namespace {

inline float clamp01(float f) { return f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f); }

// SDL's software rasterizer drops the fraction of a position, so a corner a
// hair below a whole pixel (rounding noise of a turn) would move a full pixel.
inline float snapToPixel(float p) {
  const float whole = std::round(p);
  return std::fabs(p - whole) < 1.0f / 1024 ? whole : p;
}

inline bool whole(float f) { return std::fabs(f - std::round(f)) < 1.0f / 1024; }
inline bool same(float a, float b) { return std::fabs(a - b) < 1.0f / 1024; }

// Where draws land: the target's pixels, or the frame inside the bars.
struct ClipBox {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// The area of the convex polygon p[0..n) inside the box, in square pixels.
float areaInside(const SDL_FPoint* p, int n, const ClipBox& box) {
  // Cut by each edge of the box in turn (Sutherland-Hodgman); a convex
  // polygon of n corners gains at most one corner per cut.
  SDL_FPoint a[12], b[12];
  int count = std::min(n, 8);
  std::copy(p, p + count, a);
  auto cut = [&](auto inside, auto cross) {
    int out = 0;
    for (int i = 0; i < count; ++i) {
      const SDL_FPoint& cur = a[i];
      const SDL_FPoint& prev = a[(i + count - 1) % count];
      const bool in = inside(cur), was = inside(prev);
      if (in != was) b[out++] = cross(prev, cur);
      if (in) b[out++] = cur;
    }
    count = out;
    std::copy(b, b + out, a);
  };
  auto atX = [](float x) {
    return [x](const SDL_FPoint& u, const SDL_FPoint& v) {
      const float t = (x - u.x) / (v.x - u.x);
      return SDL_FPoint{x, u.y + t * (v.y - u.y)};
    };
  };
  auto atY = [](float y) {
    return [y](const SDL_FPoint& u, const SDL_FPoint& v) {
      const float t = (y - u.y) / (v.y - u.y);
      return SDL_FPoint{u.x + t * (v.x - u.x), y};
    };
  };
  cut([&](const SDL_FPoint& q) { return q.x >= box.x0; }, atX(box.x0));
  cut([&](const SDL_FPoint& q) { return q.x <= box.x1; }, atX(box.x1));
  cut([&](const SDL_FPoint& q) { return q.y >= box.y0; }, atY(box.y0));
  cut([&](const SDL_FPoint& q) { return q.y <= box.y1; }, atY(box.y1));
  float twice = 0;
  for (int i = 0; i < count; ++i) {
    const SDL_FPoint& u = a[i];
    const SDL_FPoint& v = a[(i + 1) % count];
    twice += u.x * v.y - v.x * u.y;
  }
  return std::fabs(twice) * 0.5f;
}

// Mesa's software rasterizer (llvmpipe) fills a screen-aligned rectangle on a
// fast 8-bit path instead of its general one (about half the CPU for a
// picture, a tenth for an opaque copy) only when: the frame has no depth
// buffer; the picture is stored as BGRA, which Mesa picks for an unsized
// internal format given BGRA data but not for SDL's GL_RGBA8; and the
// fragment program has no division in it, which the fixed-function texture
// stage always has (its projective lookup). So pictures are stored that way
// here, and a batch drawn in plain white (every vertex colour 255) uses a
// one-instruction program that only looks the picture up: the same pixels
// as SDL's texture-times-colour.
class GlFastFill {
  // GL 1.1 entry points: SDL's header declares no pointer types for them.
  using TexImage2D = void(APIENTRY*)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum,
                                     const void*);
  using PixelStore = void(APIENTRY*)(GLenum, GLint);
  using GetError = GLenum(APIENTRY*)();
  using Capability = void(APIENTRY*)(GLenum);
  using Finish = void(APIENTRY*)();

 public:
  // Loads what it needs from the current context; off when any of it is missing.
  void load() {
    texImage_ = reinterpret_cast<TexImage2D>(SDL_GL_GetProcAddress("glTexImage2D"));
    pixelStore_ = reinterpret_cast<PixelStore>(SDL_GL_GetProcAddress("glPixelStorei"));
    getError_ = reinterpret_cast<GetError>(SDL_GL_GetProcAddress("glGetError"));
    enable_ = reinterpret_cast<Capability>(SDL_GL_GetProcAddress("glEnable"));
    disable_ = reinterpret_cast<Capability>(SDL_GL_GetProcAddress("glDisable"));
    finish_ = reinterpret_cast<Finish>(SDL_GL_GetProcAddress("glFinish"));
    if (!texImage_ || !pixelStore_ || !getError_ || !enable_ || !disable_ || !finish_) {
      texImage_ = nullptr;
      return;
    }
    if (!SDL_GL_ExtensionSupported("GL_ARB_fragment_program")) return;
    auto gen = reinterpret_cast<PFNGLGENPROGRAMSARBPROC>(SDL_GL_GetProcAddress("glGenProgramsARB"));
    auto bind =
        reinterpret_cast<PFNGLBINDPROGRAMARBPROC>(SDL_GL_GetProcAddress("glBindProgramARB"));
    auto source =
        reinterpret_cast<PFNGLPROGRAMSTRINGARBPROC>(SDL_GL_GetProcAddress("glProgramStringARB"));
    if (!gen || !bind || !source) return;
    static const char kLookUp[] =
        "!!ARBfp1.0\nTEX result.color, fragment.texcoord[0], texture[0], 2D;\nEND\n";
    clearErrors();
    GLuint id = 0;
    gen(1, &id);
    bind(GL_FRAGMENT_PROGRAM_ARB, id);
    source(GL_FRAGMENT_PROGRAM_ARB, GL_PROGRAM_FORMAT_ASCII_ARB, sizeof kLookUp - 1, kLookUp);
    // Stays bound: SDL's fixed-function path never touches programs. It is
    // freed with the context.
    program_ = id != 0 && getError_() == GL_NO_ERROR;
  }

  bool storesPictures() const { return texImage_ != nullptr; }

  // Stores the ARGB8888 surface's pixels as the texture's BGRA storage; false
  // (nothing changed) where SDL keeps it as a rectangle texture or GL refuses.
  bool store(SDL_Texture* t, const SDL_Surface* argb) {
    if (!texImage_) return false;
    float sw = 0, sh = 0;
    if (SDL_GL_BindTexture(t, &sw, &sh) != 0) return false;
    bool ok = false;
    if (sw == 1.0f && sh == 1.0f) {
      clearErrors();
      pixelStore_(GL_UNPACK_ALIGNMENT, 4);
      pixelStore_(GL_UNPACK_ROW_LENGTH, argb->pitch / 4);
      texImage_(GL_TEXTURE_2D, 0, GL_RGBA, argb->w, argb->h, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                argb->pixels);
      pixelStore_(GL_UNPACK_ROW_LENGTH, 0);
      ok = getError_() == GL_NO_ERROR;
    }
    SDL_GL_UnbindTexture(t);
    return ok;
  }

  // Switches the look-up program on or off; `flushed` sends what SDL holds
  // queued first, as it was meant with the program as it was.
  template <typename Flush>
  void usePlain(bool on, Flush flushed) {
    if (!program_ || on == plainOn_) return;
    flushed();
    (on ? enable_ : disable_)(GL_FRAGMENT_PROGRAM_ARB);
    plainOn_ = on;
  }

  // Mesa's rasterizer takes a tile on its fast path only if all it holds in
  // one go is rectangles: a turned picture puts the whole tile, the
  // background below included, on the slow path. So what the frame drew
  // before its first turned picture is sent on its own, and waited for:
  // with it still in flight Mesa would set up a second batch of commands
  // (several MiB in a heavy battle) and keep it.
  template <typename Flush>
  void endUprightPart(Flush flushed) {
    if (!texImage_ || !uprightSoFar_) return;
    flushed();
    finish_();
    uprightSoFar_ = false;
  }
  void frameEnds() { uprightSoFar_ = true; }

 private:
  // Errors left by SDL's own calls, so that the next check sees only ours.
  void clearErrors() {
    for (int i = 0; i < 8 && getError_() != GL_NO_ERROR; ++i) {
    }
  }

  TexImage2D texImage_ = nullptr;
  PixelStore pixelStore_ = nullptr;
  GetError getError_ = nullptr;
  Capability enable_ = nullptr;
  Capability disable_ = nullptr;
  Finish finish_ = nullptr;
  bool program_ = false;
  bool plainOn_ = false;
  bool uprightSoFar_ = true;  // nothing turned drawn yet this frame
};

// The GL driver's own name (GL_RENDERER) of the current context, or "".
std::string glRendererName() {
  using GetString = const GLubyte*(APIENTRY*)(GLenum);
  auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const GLubyte* name = get ? get(GL_RENDERER) : nullptr;
  return name ? reinterpret_cast<const char*>(name) : "";
}

class SdlRenderer final : public Renderer, public TextureBackend {
 public:
  // `surface` is the software renderer's frame, if it draws into one.
  SdlRenderer(SdlRendererPtr r, SurfacePtr surface)
      : surface_(std::move(surface)), owned_(std::move(r)), r_(owned_.get()) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(r_, &info) == 0) {
      software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
      name_ = info.name ? info.name : "unknown";
    }
    fixedFunction_ =
        name_ == "opengl" && !SDL_GetHintBoolean(SDL_HINT_RENDER_OPENGL_SHADERS, SDL_TRUE);
    // All of GlFastFill pays only on llvmpipe: on a GPU the mid-frame wait
    // stalls the CPU for nothing and the program switches cost flushes.
    if (fixedFunction_) {
      const std::string gl = glRendererName();
      const bool llvmpipe = gl.find("llvmpipe") != std::string::npos;
      if (llvmpipe) fastFill_.load();
      if (isVerbose())
        std::fprintf(stderr, "renderer: GL on %s, %s\n",
                     gl.empty() ? "an unnamed driver" : gl.c_str(),
                     llvmpipe ? "its fast rectangle path on" : "SDL's plain drawing");
    }
    verts_.reserve(4 * 512);
    idx_.reserve(6 * 512);
    updateMapping();
  }

  // The copies go first (with the members), then the renderer, then its frame.
  ~SdlRenderer() override {
    for (auto& entry : copies_) entry.first->dropBacking(this);
  }

  std::string name() const override { return name_; }
  bool isSoftware() const override { return software_; }

  void setKeepAspect(bool keep) override {
    flush();
    keepAspect_ = keep;
    mappingDirty_ = true;
  }

  void setLogicalSize(Size s) override {
    flush();
    logical_ = s;
    logicalSet_ = s.width > 0 && s.height > 0;
    updateMapping();
  }
  Size getLogicalSize() const override { return logicalNow_; }
  void getOutputSize(int& w, int& h) const override {
    w = outW_;
    h = outH_;
  }

  void clear(Color4B c) override {
    flush();
    updateMapping();
    if (targets_.empty()) {
      drawCalls_ = 0;
      pixels_ = 0;
    }
    SDL_SetRenderDrawColor(r_, c.r, c.g, c.b, c.a);
    SDL_RenderClear(r_);
  }

  void drawTriangles(Texture* texture, const Vertex* v, int count, BlendMode blend) override {
    count -= count % 3;
    if (count <= 0 || !v) return;
    if (!begin(texture, blend, count)) return;
    const int base = static_cast<int>(verts_.size());
    for (int i = 0; i < count; ++i) {
      verts_.push_back(convert(v[i]));
      idx_.push_back(base + i);
    }
    // Triangles are fills and fades: never sampled one to one.
    if (texture) batchExact_ = false;
    for (int i = 0; i < count; i += 3) {
      const SDL_Vertex* t = &verts_[base + i];
      const SDL_FPoint p[3] = {t[0].position, t[1].position, t[2].position};
      pixels_ += areaInside(p, 3, clip_);
      if (!opaqueColours(t, 3)) batchOpaque_ = false;
      if (!whiteColours(t, 3)) batchWhite_ = false;
    }
    batchUpright_ = false;
    if (texture && !texture->isOpaque()) batchOpaque_ = false;
  }

  void drawQuads(Texture* texture, const Vertex* v, int quads, BlendMode blend) override {
    if (quads <= 0 || !v) return;
    if (!begin(texture, blend, 5 * quads)) return;
    for (int q = 0; q < quads; ++q, v += 4) {
      SDL_Vertex c[4];
      for (int i = 0; i < 4; ++i) c[i] = convert(v[i]);
      if (!texture || software_ || !trimmed(c, *texture)) addQuad(texture, c);
    }
  }

  void flush() override {
    if (verts_.empty()) {
      idx_.clear();
      startBatch();
      return;
    }
    // Opaque pictures at full opacity come out the same without blending,
    // and cost the rasterizer less.
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    if (batchBlend_ == BlendMode::Additive) {
      mode = SDL_BLENDMODE_ADD;
    } else if (batchOpaque_) {
      mode = SDL_BLENDMODE_NONE;
    }
    if (batchTex_) {
      SDL_SetTextureBlendMode(batchTex_, mode);
      setScaleMode(batchTex_, batchExact_);
    } else {
      SDL_SetRenderDrawBlendMode(r_, mode);
    }
    const auto sdlFlush = [this] { SDL_RenderFlush(r_); };
    if (!batchUpright_) fastFill_.endUprightPart(sdlFlush);
    fastFill_.usePlain(batchTex_ && batchWhite_, sdlFlush);
    if (!idx_.empty())
      SDL_RenderGeometry(r_, batchTex_, verts_.data(), static_cast<int>(verts_.size()), idx_.data(),
                         static_cast<int>(idx_.size()));
    ++drawCalls_;
    verts_.clear();
    idx_.clear();
    startBatch();
  }

  void present() override {
    flush();
    fastFill_.frameEnds();
    SDL_RenderPresent(r_);
    mappingDirty_ = true;  // the window may have been resized
  }

  std::shared_ptr<Texture> createTargetTexture(int w, int h) override {
    auto t = std::make_shared<Texture>(w, h, std::string());
    if (!t->valid()) return nullptr;
    handleFor(t.get(), true);  // may fail; the texture still draws from its pixels
    return t;
  }

  bool pushTarget(Texture* target) override {
    if (!target || !target->valid()) return false;
    flush();
    SDL_Texture* h = handleFor(target, true);
    if (!h || SDL_SetRenderTarget(r_, h) != 0) return false;
    targets_.push_back({target, h});
    updateMapping();
    return true;
  }

  void popTarget() override {
    if (targets_.empty()) return;
    flush();
    const TargetEntry top = targets_.back();
    if (top.tex && top.handle) snapshot(top.tex, top.handle);
    targets_.pop_back();
    SDL_SetRenderTarget(r_, targets_.empty() ? nullptr : targets_.back().handle);
    updateMapping();
  }

  bool mainTargetMapping(Affine& m, int& w, int& h) override {
    if (software_ || !targets_.empty()) return false;
    if (mappingDirty_) updateMapping();
    if (outW_ <= 0 || outH_ <= 0) return false;
    w = outW_;
    h = outH_;
    // Pixel rows count down from the top here and up in a target.
    m = Affine{sx_, 0, 0, -sy_, ox_, static_cast<float>(outH_) - oy_};
    return true;
  }

  bool readPixels(std::vector<uint32_t>& rgba, int& w, int& h) override {
    flush();
    w = outW_;
    h = outH_;
    if (w <= 0 || h <= 0) return false;
    rgba.assign(static_cast<size_t>(w) * h, 0);
    return SDL_RenderReadPixels(r_, nullptr, SDL_PIXELFORMAT_RGBA8888, rgba.data(), w * 4) == 0;
  }

  void textureGone(Texture* texture, void* handle) override {
    for (TargetEntry& e : targets_) {
      if (e.tex == texture) e = {nullptr, nullptr};
    }
    destroyHandle(texture, static_cast<SDL_Texture*>(handle));
  }

 private:
  struct TargetEntry {
    Texture* tex;
    SDL_Texture* handle;
  };

  // Readies the batch for `count` more vertices of this texture and blend;
  // false if the texture cannot be drawn here.
  bool begin(Texture* texture, BlendMode blend, int count) {
    if (mappingDirty_) updateMapping();
    SDL_Texture* h = nullptr;
    if (texture) {
      if (!targets_.empty() && targets_.back().tex == texture) return false;  // into itself
      h = handleFor(texture, false);
      if (!h) return false;
    }
    if (!verts_.empty() && (h != batchTex_ || blend != batchBlend_ ||
                            verts_.size() + static_cast<size_t>(count) > kMaxBatch)) {
      flush();
    }
    batchTex_ = h;
    batchBlend_ = blend;
    return true;
  }

  // One quad into the batch; wholly outside the target, nothing.
  void addQuad(const Texture* texture, const SDL_Vertex* c) {
    const SDL_FPoint corners[4] = {c[0].position, c[1].position, c[2].position, c[3].position};
    const float covered = areaInside(corners, 4, clip_);
    // Wholly outside (a background tile above the screen): not sent.
    if (covered <= 0) return;
    const int base = static_cast<int>(verts_.size());
    verts_.insert(verts_.end(), c, c + 4);
    pixels_ += covered;
    if (!opaqueColours(c, 4) || (texture && !texture->isOpaque())) batchOpaque_ = false;
    if (!whiteColours(c, 4)) batchWhite_ = false;
    if (!upright(c)) batchUpright_ = false;
    if (texture && !oneToOne(c, *texture)) batchExact_ = false;
    if (!texture || !software_ || !liesOnItsSide(c)) {
      const int tri[6] = {base, base + 1, base + 2, base, base + 2, base + 3};
      idx_.insert(idx_.end(), tri, tri + 6);
      return;
    }
    // For SDL's software renderer, four triangles around the middle of the
    // diagonal the pair would share: the same picture, but no pair of them
    // makes a rectangle. A GL rasterizer draws the pair as it is (and Mesa's
    // keeps a tile on its fast path only while all it holds are rectangles).
    verts_.push_back(midpoint(verts_[base], verts_[base + 2]));
    const int m = base + 4;
    const int fan[12] = {m, base,     base + 1, m, base + 1, base + 2,
                         m, base + 2, base + 3, m, base + 3, base};
    idx_.insert(idx_.end(), fan, fan + 12);
  }

  // Sends only the parts of a large quad where its picture has something to
  // draw (a GL rasterizer fills every pixel it is given, clear or not); the
  // pixels left out would have been left as they were. False when the quad
  // is sent whole. The software renderer copies rectangles itself and is
  // left alone, so that headless frames stay as they are.
  bool trimmed(const SDL_Vertex* c, const Texture& texture) {
    const std::vector<PictureBand>& bands = texture.bands();
    if (bands.empty()) return false;
    // Below this many pixels the extra corners cost more than they save.
    constexpr float kMinPixels = 1024;
    const SDL_FPoint corners[4] = {c[0].position, c[1].position, c[2].position, c[3].position};
    if (areaInside(corners, 4, clip_) < kMinPixels) return false;
    for (int i = 1; i < 4; ++i) {
      const SDL_Color& a = c[0].color;
      const SDL_Color& b = c[i].color;
      if (a.r != b.r || a.g != b.g || a.b != b.b || a.a != b.a) return false;
    }
    Quad q;
    for (int i = 0; i < 4; ++i)
      q[static_cast<size_t>(i)] = {c[i].position.x, c[i].position.y, c[i].tex_coord.x,
                                   c[i].tex_coord.y};
    parts_.clear();
    if (!trimQuad(q, bands, texture.width(), texture.height(), parts_)) return false;
    for (const Quad& part : parts_) {
      SDL_Vertex p[4];
      for (int i = 0; i < 4; ++i) {
        const QuadCorner& k = part[static_cast<size_t>(i)];
        p[i].position = {k.x, k.y};
        p[i].color = c[0].color;
        p[i].tex_coord = {clamp01(k.u), clamp01(k.v)};
      }
      addQuad(&texture, p);
    }
    return true;
  }

  void startBatch() {
    batchExact_ = true;
    batchOpaque_ = true;
    batchWhite_ = true;
    batchUpright_ = true;
  }

  // The quad is a rectangle square to the target's axes, to the last bit
  // (as Mesa's rasterizer tells them).
  static bool upright(const SDL_Vertex* c) {
    const SDL_FPoint &a = c[0].position, &b = c[1].position, &d = c[2].position, &e = c[3].position;
    return (a.x == e.x && b.x == d.x && a.y == b.y && d.y == e.y) ||
           (a.y == e.y && b.y == d.y && a.x == b.x && d.x == e.x);
  }

  static bool opaqueColours(const SDL_Vertex* c, int n) {
    for (int i = 0; i < n; ++i)
      if (c[i].color.a != 255) return false;
    return true;
  }

  // Texture times this colour is the texture itself.
  static bool whiteColours(const SDL_Vertex* c, int n) {
    for (int i = 0; i < n; ++i) {
      const SDL_Color& k = c[i].color;
      if ((k.r & k.g & k.b & k.a) != 255) return false;
    }
    return true;
  }

  // The quad shows its part of the picture one texel to one pixel, unturned
  // (mirrored at most), on whole pixels: nearest sampling gives exactly what
  // smooth sampling would.
  static bool oneToOne(const SDL_Vertex* c, const Texture& t) {
    const float tw = static_cast<float>(t.width()), th = static_cast<float>(t.height());
    const SDL_FPoint across{c[1].position.x - c[0].position.x, c[1].position.y - c[0].position.y};
    const SDL_FPoint up{c[3].position.x - c[0].position.x, c[3].position.y - c[0].position.y};
    const float du1 = (c[1].tex_coord.x - c[0].tex_coord.x) * tw;
    const float dv1 = (c[1].tex_coord.y - c[0].tex_coord.y) * th;
    const float du2 = (c[3].tex_coord.x - c[0].tex_coord.x) * tw;
    const float dv2 = (c[3].tex_coord.y - c[0].tex_coord.y) * th;
    if (!same(across.y, 0) || !same(up.x, 0) || !same(dv1, 0) || !same(du2, 0)) return false;
    if (!same(std::fabs(across.x), std::fabs(du1)) || !same(std::fabs(up.y), std::fabs(dv2)))
      return false;
    for (int i = 0; i < 4; ++i) {
      if (!whole(c[i].position.x) || !whole(c[i].position.y)) return false;
      if (!whole(c[i].tex_coord.x * tw) || !whole(c[i].tex_coord.y * th)) return false;
    }
    return true;
  }

  // Smooth sampling where a picture is scaled or turned, nearest where it
  // makes no difference. A copy starts nearest and turns smooth for good the
  // first time it is drawn otherwise: changing a texture's filter while draws
  // from it are in flight makes a GL driver wait for them. The software
  // renderer always samples nearest.
  void setScaleMode(SDL_Texture* h, bool exact) {
    if (software_ || exact) return;
    SDL_ScaleMode now = SDL_ScaleModeLinear;
    if (SDL_GetTextureScaleMode(h, &now) != 0 || now == SDL_ScaleModeLinear) return;
    // Draws queued from this texture were meant with the mode they had.
    SDL_RenderFlush(r_);
    SDL_SetTextureScaleMode(h, SDL_ScaleModeLinear);
    restoreTexturing(h);
  }

  // SDL's GL renderer without shaders turns texturing off after it makes a
  // texture or sets its filter, and does not turn it on again for the next
  // draw, which comes out as plain colour. Binding and unbinding a texture
  // through SDL puts its idea of that state right again.
  void restoreTexturing(SDL_Texture* h) {
    if (!fixedFunction_) return;
    if (SDL_GL_BindTexture(h, nullptr, nullptr) == 0) SDL_GL_UnbindTexture(h);
  }

  SDL_Vertex convert(const Vertex& v) const {
    SDL_Vertex o;
    o.position.x = snapToPixel(ox_ + v.x * sx_);
    o.position.y = snapToPixel(oy_ + v.y * sy_);
    o.color.r = v.color.r;
    o.color.g = v.color.g;
    o.color.b = v.color.b;
    o.color.a = v.color.a;
    // SDL rejects a whole batch with any uv outside 0..1.
    o.tex_coord.x = clamp01(v.u);
    o.tex_coord.y = clamp01(v.v);
    return o;
  }

  // SDL's software renderer takes two triangles that make an axis-aligned
  // rectangle on screen for a plain copy of the picture, flipped at most: it
  // cannot swap the picture's axes, so a picture turned by 90 or 270 degrees
  // came out mirrored instead. True for a quad in that position whose
  // picture's x runs up the screen (or its y across).
  static bool liesOnItsSide(const SDL_Vertex* c) {
    const float dx = c[1].position.x - c[0].position.x;
    const float dy = c[1].position.y - c[0].position.y;
    const float du = c[1].tex_coord.x - c[0].tex_coord.x;
    const float dv = c[1].tex_coord.y - c[0].tex_coord.y;
    const bool acrossScreen = std::fabs(dx) >= std::fabs(dy);
    const bool acrossPicture = std::fabs(du) >= std::fabs(dv);
    if (acrossScreen == acrossPicture) return false;
    // Square to the screen's axes. SDL only takes exact rectangles; the
    // margin keeps us from relying on that.
    const float minor = acrossScreen ? dy : dx, major = acrossScreen ? dx : dy;
    return std::fabs(minor) <= 1e-3f * std::fabs(major);
  }

  static SDL_Vertex midpoint(const SDL_Vertex& a, const SDL_Vertex& b) {
    SDL_Vertex m;
    m.position.x = (a.position.x + b.position.x) * 0.5f;
    m.position.y = (a.position.y + b.position.y) * 0.5f;
    m.tex_coord.x = (a.tex_coord.x + b.tex_coord.x) * 0.5f;
    m.tex_coord.y = (a.tex_coord.y + b.tex_coord.y) * 0.5f;
    m.color.r = static_cast<Uint8>((a.color.r + b.color.r + 1) / 2);
    m.color.g = static_cast<Uint8>((a.color.g + b.color.g + 1) / 2);
    m.color.b = static_cast<Uint8>((a.color.b + b.color.b + 1) / 2);
    m.color.a = static_cast<Uint8>((a.color.a + b.color.a + 1) / 2);
    return m;
  }

  void updateMapping() {
    if (targets_.empty()) {
      if (SDL_GetRendererOutputSize(r_, &outW_, &outH_) != 0) outW_ = outH_ = 0;
      logicalNow_ =
          logicalSet_ ? logical_ : Size(static_cast<float>(outW_), static_cast<float>(outH_));
    } else {
      const Texture* t = targets_.back().tex;
      outW_ = t ? t->width() : 0;
      outH_ = t ? t->height() : 0;
      logicalNow_ = Size(static_cast<float>(outW_), static_cast<float>(outH_));
    }
    sx_ = logicalNow_.width > 0 ? outW_ / logicalNow_.width : 1.0f;
    sy_ = logicalNow_.height > 0 ? -outH_ / logicalNow_.height : -1.0f;
    ox_ = 0;
    oy_ = static_cast<float>(outH_);
    clip_ = {0, 0, static_cast<float>(outW_), static_cast<float>(outH_)};
    const bool bars = keepAspect_ && targets_.empty() && logicalSet_ && outW_ > 0 && outH_ > 0;
    if (bars) {
      const Rect vp =
          fitInside(logicalNow_, Size(static_cast<float>(outW_), static_cast<float>(outH_)));
      sx_ = vp.size.width / logicalNow_.width;
      sy_ = -vp.size.height / logicalNow_.height;
      ox_ = vp.origin.x;
      oy_ = vp.origin.y + vp.size.height;
      const SDL_Rect clip{static_cast<int>(vp.origin.x), static_cast<int>(vp.origin.y),
                          static_cast<int>(std::lround(vp.size.width)),
                          static_cast<int>(std::lround(vp.size.height))};
      SDL_RenderSetClipRect(r_, &clip);
      clip_ = {static_cast<float>(clip.x), static_cast<float>(clip.y),
               static_cast<float>(clip.x + clip.w), static_cast<float>(clip.y + clip.h)};
    } else {
      SDL_RenderSetClipRect(r_, nullptr);
    }
    mappingDirty_ = false;
  }

  // Sends a batch still drawing from h first, then forgets h.
  void destroyHandle(Texture* t, SDL_Texture* h) {
    if (h == batchTex_) {
      flush();
      batchTex_ = nullptr;
    }
    auto it = copies_.find(t);
    if (it != copies_.end() && it->second.get() == h) copies_.erase(it);
  }

  // This renderer's copy of the texture, made or refreshed as needed.
  SDL_Texture* handleFor(Texture* t, bool asTarget) {
    Texture::Backing* b = t->backingFor(this);
    if (b && b->version == t->version() && (b->target || !asTarget)) {
      return static_cast<SDL_Texture*>(b->handle);
    }
    if (b) {
      destroyHandle(t, static_cast<SDL_Texture*>(b->handle));
      t->dropBacking(this);
    }
    SDL_Surface* s = t->surface();
    if (!s) return nullptr;
    SdlTexturePtr copy;
    if (asTarget)
      copy.reset(argbCopy(s, SDL_TEXTUREACCESS_TARGET));
    else if (!fastFill_.storesPictures())
      copy.reset(SDL_CreateTextureFromSurface(r_, s));
    else
      copy.reset(argbCopy(s, SDL_TEXTUREACCESS_STATIC));
    if (!copy) return nullptr;
    SDL_Texture* h = copy.get();
    // Nearest until it is drawn scaled or turned (setScaleMode), render
    // targets too: a scene's still picture is drawn one to one, and smooth
    // sampling of a whole screen costs several times as much.
    if (!software_) SDL_SetTextureScaleMode(h, SDL_ScaleModeNearest);
    restoreTexturing(h);
    SDL_SetTextureBlendMode(h, SDL_BLENDMODE_BLEND);
    t->setBacking({this, h, t->version(), asTarget});
    copies_[t] = std::move(copy);
    // The renderer holds the picture now; a picture from a file can be
    // decoded again should another renderer need it.
    if (!asTarget) t->releasePixels();
    return h;
  }

  // An ARGB8888 copy of the surface with the given access; on the GL path
  // stored as BGRA (GlFastFill).
  SDL_Texture* argbCopy(SDL_Surface* s, int access) {
    SurfacePtr argb(SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0));
    if (!argb) return nullptr;
    SdlTexturePtr t(SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, access, s->w, s->h));
    if (!t) return nullptr;
    if (!fastFill_.store(t.get(), argb.get()) &&
        SDL_UpdateTexture(t.get(), nullptr, argb->pixels, argb->pitch) != 0)
      return nullptr;
    return t.release();
  }

  // Copies what was drawn into a target back into the texture's pixels.
  void snapshot(Texture* t, SDL_Texture* h) {
    SurfacePtr s(
        SDL_CreateRGBSurfaceWithFormat(0, t->width(), t->height(), 32, SDL_PIXELFORMAT_RGBA32));
    if (!s) return;
    if (SDL_RenderReadPixels(r_, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch) != 0) return;
    t->replaceSurface(std::move(s));
    t->setBacking({this, h, t->version(), true});
  }

  static constexpr size_t kMaxBatch = 4 * 8192;

  SurfacePtr surface_;
  SdlRendererPtr owned_;
  SDL_Renderer* r_;
  bool software_ = false;
  bool fixedFunction_ = false;  // SDL's GL renderer with its shaders off
  std::string name_ = "unknown";
  Size logical_;
  bool logicalSet_ = false;
  Size logicalNow_;
  int outW_ = 0, outH_ = 0;
  float sx_ = 1, sy_ = -1, ox_ = 0, oy_ = 0;
  bool keepAspect_ = false;
  bool mappingDirty_ = true;
  std::vector<TargetEntry> targets_;
  // This renderer's copy of each texture it has drawn; destroyed before it.
  std::unordered_map<Texture*, SdlTexturePtr> copies_;
  std::vector<SDL_Vertex> verts_;
  std::vector<Quad> parts_;  // the trimmed parts of one quad, kept for the storage
  std::vector<int> idx_;
  SDL_Texture* batchTex_ = nullptr;
  BlendMode batchBlend_ = BlendMode::Normal;
  // Every quad of the batch is drawn one to one / is opaque.
  bool batchExact_ = true;
  bool batchOpaque_ = true;
  bool batchWhite_ = true;    // every vertex colour is opaque white
  bool batchUpright_ = true;  // every quad is an upright rectangle
  GlFastFill fastFill_;       // on SDL's fixed-function GL path only
  ClipBox clip_;
};

}  // namespace

std::unique_ptr<Renderer> createWindowRenderer(SDL_Window* window, bool allowAccelerated,
                                               std::string* note) {
  if (note) note->clear();
  if (!window) {
    if (note) *note = "no window to draw into";
    return nullptr;
  }
  SdlRendererPtr r;
  std::string why = "not allowed";
  if (allowAccelerated) {
    // SDL's GL renderer compiles all of its shader programs up front (YUV
    // ones too), which holds about 9 MiB with Mesa's software driver. Texture
    // times vertex colour and SDL's blend modes, all we draw, come out the
    // same from the fixed-function pipeline. The environment's
    // SDL_RENDER_OPENGL_SHADERS still wins.
    SDL_SetHintWithPriority(SDL_HINT_RENDER_OPENGL_SHADERS, "0", SDL_HINT_DEFAULT);
    // Mesa's software rasterizer starts a thread for every core and wakes
    // them all for every frame; a frame of ours is at most about 2.5 screens
    // of pixels, which two threads fill in a few milliseconds, and the other
    // wake-ups only cost CPU (a quarter of the character scene's). Read when
    // the GL context is made; a value the user set stays. No other driver
    // reads it.
    setenv("LP_NUM_THREADS", "2", 0);
    // Nothing of ours is depth-tested, and without a depth buffer Mesa's
    // software rasterizer can take its fast path for rectangles (GlFastFill).
    // Read when a window is made for GL: the view sets it before making its
    // own; a plain window made elsewhere (as in the tests) is remade by SDL.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    r.reset(SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE));
    if (!r) why = SDL_GetError();
  }
  if (!r) {
    r.reset(SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE));
    if (!r) {
      if (note) *note = std::string("cannot draw into the window: ") + SDL_GetError();
      return nullptr;
    }
    if (note && allowAccelerated) {
      *note = "no accelerated renderer (" + why + "); drawing with the software renderer";
    }
  }
  return std::make_unique<SdlRenderer>(std::move(r), nullptr);
}

std::unique_ptr<Renderer> createOffscreenRenderer(int w, int h) {
  if (w <= 0 || h <= 0) return nullptr;
  SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
  if (!s) return nullptr;
  SdlRendererPtr r(SDL_CreateSoftwareRenderer(s.get()));
  if (!r) return nullptr;
  return std::make_unique<SdlRenderer>(std::move(r), std::move(s));
}

bool saveScreenshotPng(Renderer& renderer, const std::string& path, std::string* why) {
  auto fail = [why](const std::string& reason) {
    if (why) *why = reason;
    return false;
  };
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  if (!renderer.readPixels(px, w, h)) return fail("the frame's pixels cannot be read");
  SurfacePtr s(
      SDL_CreateRGBSurfaceWithFormatFrom(px.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA8888));
  if (!s) return fail(SDL_GetError());
  // Encoded in memory, and the file written where every error is seen (a
  // full disk included).
  std::string png, reason;
  if (!encodePng(s.get(), png, &reason)) return fail(reason);
  if (!FileUtils::writeFile(path, png, &reason)) return fail(reason);
  return true;
}

}  // namespace eng
