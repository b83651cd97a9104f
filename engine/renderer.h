// Drawing in the logical design frame (480 x 800 for the game, origin bottom
// left, y up), mapped onto the whole current target with exact fit.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/types.h"

namespace eng {

class Texture;

// Position in logical units, colour multiplies the texture (tint and opacity),
// uv in 0..1 with v = 0 at the top row of the picture.
struct Vertex {
  float x, y;
  Color4B color;
  float u, v;
};

class Renderer {
 public:
  virtual ~Renderer() = default;

  virtual std::string name() const = 0;
  virtual bool isSoftware() const = 0;

  // The design frame for the main target (render targets use their own pixel
  // size). Until set, one unit per pixel.
  virtual void setLogicalSize(Size s) = 0;
  virtual Size getLogicalSize() const = 0;
  // Keep the design frame's shape on the main target: scaled to fit, centred,
  // nothing drawn outside it (a letterbox). Off by default: exact fit.
  virtual void setKeepAspect(bool keep) { (void)keep; }
  // Pixel size of the current target.
  virtual void getOutputSize(int& w, int& h) const = 0;

  virtual void clear(Color4B c) = 0;
  // count vertices, three per triangle. A null texture fills with the colours.
  virtual void drawTriangles(Texture* texture, const Vertex* v, int count, BlendMode blend) = 0;
  // Four vertices per quad: lower left, lower right, upper right, upper left.
  virtual void drawQuads(Texture* texture, const Vertex* v, int quads, BlendMode blend) = 0;
  // Sends what is batched; done by present, readPixels and target changes.
  virtual void flush() = 0;
  virtual void present() = 0;

  // A transparent picture of w x h pixels that can be drawn into.
  virtual std::shared_ptr<Texture> createTargetTexture(int w, int h) = 0;
  // Draws go into `target` (one logical unit per pixel, y up) until popTarget.
  // False if it cannot be a target here.
  virtual bool pushTarget(Texture* target) = 0;
  // Back to the previous target; the pixels drawn are copied into the
  // texture so any renderer can draw it.
  virtual void popTarget() = 0;
  // Pixels of the current target, top row first, each 0xRRGGBBAA.
  virtual bool readPixels(std::vector<uint32_t>& rgba, int& w, int& h) = 0;
  // Where the design frame lands on the main target: `m` takes design units
  // to its pixels (y up, as in a render target of w x h). False when drawing
  // into a render target, or where keeping a still picture of part of the
  // frame would not pay (a software renderer copies pictures cheaply).
  virtual bool mainTargetMapping(Affine& m, int& w, int& h) {
    (void)m;
    (void)w;
    (void)h;
    return false;
  }

  // Batches sent since the main target was last cleared (tests and the bench
  // look at it).
  int drawCallsThisFrame() const { return drawCalls_; }
  // Pixels covered by what was sent since then (inside its target, each
  // layer counted), in the target's pixels: the rasterizer's work.
  double pixelsThisFrame() const { return pixels_; }

 protected:
  int drawCalls_ = 0;
  double pixels_ = 0;
};

// Draws nothing: a frame of the logical size with no pixels and no targets.
// Tests and benches override the calls they want to watch.
class NullRenderer : public Renderer {
 public:
  std::string name() const override { return "null"; }
  bool isSoftware() const override { return true; }
  void setLogicalSize(Size s) override { size_ = s; }
  Size getLogicalSize() const override { return size_; }
  void getOutputSize(int& w, int& h) const override {
    w = static_cast<int>(size_.width);
    h = static_cast<int>(size_.height);
  }
  void clear(Color4B) override {}
  void drawTriangles(Texture*, const Vertex*, int, BlendMode) override {}
  void drawQuads(Texture*, const Vertex*, int, BlendMode) override {}
  void flush() override {}
  void present() override {}
  std::shared_ptr<Texture> createTargetTexture(int, int) override { return nullptr; }
  bool pushTarget(Texture*) override { return false; }
  void popTarget() override {}
  bool readPixels(std::vector<uint32_t>&, int&, int&) override { return false; }

 private:
  Size size_;
};

}  // namespace eng
