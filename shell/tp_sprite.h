// A sprite with a type code, by which the battle tells kinds of objects apart.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>

#include "engine/sprite.h"

class TPSprite : public eng::Sprite {
 public:
  // A missing picture gives an empty sprite, never null.
  static TPSprite* create(const std::string& file);
  static TPSprite* createWithTexture(std::shared_ptr<eng::Texture> texture);

  const char* className() const override { return "TPSprite"; }

  // Success whatever the picture was: a missing one leaves an empty sprite.
  bool initWithTexture(std::shared_ptr<eng::Texture> texture) override;
  bool initWithTexture(std::shared_ptr<eng::Texture> texture, const eng::Rect& rect) override;

  int getType() const { return type_; }
  void setType(int type) { type_ = type; }

  // New picture; the sprite takes the new picture's size. A push button keeps
  // its own size instead, whichever type it is called through.
  void setTexture(const char* file) { setTexture(std::string(file)); }
  virtual void setTexture(const std::string& file) { eng::Sprite::setTexture(file); }
  void setTexture(std::shared_ptr<eng::Texture> texture) {
    eng::Sprite::setTexture(std::move(texture));
  }

  void inspectExtra(nlohmann::ordered_json& out) const override;

 protected:
  TPSprite() = default;

 private:
  int type_ = 0;
};
