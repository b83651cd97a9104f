// Text in a bitmap font. Lines split at '\n', left aligned; anchor at the
// centre; content size from the layout.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/node.h"
#include "engine/renderer.h"

namespace eng {

class BMFont;

class Label : public Node {
 public:
  // A missing or malformed font gives an empty 0 x 0 label that still keeps
  // its text.
  static Label* createWithBMFont(const std::string& fntFile, const std::string& text);
  static Label* create();

  const char* className() const override { return "Label"; }

  // False if the font cannot be loaded (the label then draws nothing).
  bool setBMFontFilePath(const std::string& fntFile);
  const std::string& getBMFontFilePath() const { return fontFile_; }
  void setString(const std::string& text);
  const std::string& getString() const { return text_; }

  void setBlendFunc(BlendMode mode) { blend_ = mode; }
  BlendMode getBlendFunc() const { return blend_; }

  // Glyph quads laid out (characters with a picture).
  size_t glyphQuadCount() const { return quads_.size(); }

  void inspectExtra(nlohmann::ordered_json& out) const override;
  void draw(Renderer& renderer, const Affine& nodeToWorld, uint8_t displayedOpacity) override;

 protected:
  Label();
  void relayout();

  struct GlyphQuad {
    float x0, y0, x1, y1;  // in the label's space
    float u0, v0, u1, v1;  // v0 top
    int page;
  };
  std::shared_ptr<const BMFont> font_;
  std::string fontFile_;
  std::string text_;
  std::vector<GlyphQuad> quads_;
  std::vector<Vertex> scratch_;
  BlendMode blend_ = BlendMode::Normal;
};

}  // namespace eng
