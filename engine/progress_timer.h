// A bar that shows part of a sprite's picture, growing from a midpoint.
#pragma once

#include "engine/node.h"
#include "engine/ref.h"
#include "engine/sprite.h"

namespace eng {

class ProgressTimer : public Node {
 public:
  // Only bars are drawn.
  enum class Type { BAR };

  // The sprite is the picture source (its own position and scale are not
  // used); the bar takes its content size. Anchor at the centre, 0 percent.
  static ProgressTimer* create(Sprite* sprite);

  const char* className() const override { return "ProgressTimer"; }

  void setType(Type t) { type_ = t; }
  Type getType() const { return type_; }
  // Normalised point the bar grows from: (0, 0.5) grows rightwards from the
  // left edge, (0.5, 0) upwards from the bottom.
  void setMidpoint(Vec2 m);
  Vec2 getMidpoint() const { return midpoint_; }
  // 1 on an axis lets it grow with the percentage; 0 keeps it whole.
  void setBarChangeRate(Vec2 r);
  Vec2 getBarChangeRate() const { return rate_; }
  // Clamped to 0..100 (NaN counts as 0).
  void setPercentage(float p);
  float getPercentage() const { return percent_; }

  void setSprite(Sprite* sprite);
  Sprite* getSprite() const { return sprite_.get(); }

  // The part shown, normalised to the content (origin lower left).
  Rect shownRect() const;

  void inspectExtra(nlohmann::ordered_json& out) const override;
  void draw(Renderer& renderer, const Affine& nodeToWorld, uint8_t displayedOpacity) override;

 protected:
  ProgressTimer();

  RefPtr<Sprite> sprite_;
  Type type_ = Type::BAR;
  Vec2 midpoint_{0.5f, 0.5f};
  Vec2 rate_{1, 1};
  float percent_ = 0;
};

}  // namespace eng
