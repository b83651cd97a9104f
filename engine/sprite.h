// A node that draws (part of) a picture. Anchor at the centre.
#pragma once

#include <memory>
#include <string>

#include "engine/node.h"

namespace eng {

class Texture;

class Sprite : public Node {
 public:
  // A missing or broken picture gives an empty 0 x 0 sprite, never null.
  static Sprite* create(const std::string& file);
  static Sprite* create();
  static Sprite* createWithTexture(std::shared_ptr<Texture> texture);

  const char* className() const override { return "Sprite"; }

  // False if the picture cannot be loaded; the sprite is then empty but usable.
  bool initWithFile(const std::string& file);
  virtual bool initWithTexture(std::shared_ptr<Texture> texture);
  // rect in the picture's pixels, origin at its top left.
  virtual bool initWithTexture(std::shared_ptr<Texture> texture, const Rect& rect);

  // New picture; the rectangle (and so the size) becomes the whole new picture.
  void setTexture(const std::string& file);
  // New picture; the current rectangle and size stay.
  void setTextureKeepRect(const std::string& file);
  // New texture object; the rectangle becomes the whole of it.
  void setTexture(std::shared_ptr<Texture> texture);
  const std::shared_ptr<Texture>& getTexture() const { return texture_; }

  // Also sets the content size to the rectangle's size.
  void setTextureRect(const Rect& rect);
  const Rect& getTextureRect() const { return rect_; }

  void setBlendFunc(BlendMode mode) { blend_ = mode; }
  BlendMode getBlendFunc() const { return blend_; }

  void setFlippedX(bool f) { flipX_ = f; }
  void setFlippedY(bool f) { flipY_ = f; }
  bool isFlippedX() const { return flipX_; }
  bool isFlippedY() const { return flipY_; }

  std::string pictureName() const override { return picture_; }

  void draw(Renderer& renderer, const Affine& nodeToWorld, uint8_t displayedOpacity) override;

 protected:
  Sprite();

  std::shared_ptr<Texture> texture_;
  Rect rect_;
  BlendMode blend_ = BlendMode::Normal;
  bool flipX_ = false, flipY_ = false;
  std::string picture_;
};

}  // namespace eng
