// A picture that nodes can be drawn into, shown by its own sprite child.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/node.h"
#include "engine/sprite.h"

namespace eng {

class Renderer;
class Texture;

class RenderTexture : public Node {
 public:
  // w x h pixels, transparent. Draws go through `renderer`, or the director's
  // renderer at begin() when null; the renderer must outlive the begin/end
  // pair. With no renderer it keeps its size and draws nothing.
  static RenderTexture* create(int w, int h, Renderer* renderer = nullptr);
  ~RenderTexture() override;

  const char* className() const override { return "RenderTexture"; }

  // Between begin and end, visits draw into the picture: one unit per pixel,
  // origin at its lower left.
  void begin();
  void beginWithClear(Color4B c);
  void end();
  bool isDrawing() const { return drawing_ != nullptr; }
  // Fills the whole picture (inside or outside begin/end).
  void clear(Color4B c);
  // Visits the node with its own position, rotation and scale (not its
  // parent's) into the picture. Only between begin and end.
  void drawNode(Node* node);

  Sprite* getSprite() const { return sprite_; }
  const std::shared_ptr<Texture>& getTexture() const { return texture_; }
  // The picture's pixels as 0xRRGGBBAA, top row first (what end() copied back).
  bool readPixels(std::vector<uint32_t>& rgba, int& w, int& h) const;

 protected:
  RenderTexture() = default;
  Renderer* rendererNow() const;

  Renderer* renderer_ = nullptr;
  Renderer* drawing_ = nullptr;
  std::shared_ptr<Texture> texture_;
  Sprite* sprite_ = nullptr;  // a child, so owned by the tree
};

}  // namespace eng
