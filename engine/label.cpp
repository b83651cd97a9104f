/*
 * Turns text into positioned glyph quads once, then draws from that list every frame. A change of
 * font or text goes through relayout(), which rebuilds quads_ and the content size together;
 * draw() only transforms the stored corners and hands them to the renderer in batches. The quads
 * hold page numbers rather than textures, so they are only meaningful with the font_ they were
 * laid out from.
 */
#include "engine/label.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "engine/bmfont.h"
#include "engine/texture.h"

namespace eng {

Label::Label() { anchor_ = Vec2(0.5f, 0.5f); }

Label* Label::create() {
  Label* l = new Label();
  l->autorelease();
  return l;
}

Label* Label::createWithBMFont(const std::string& fntFile, const std::string& text) {
  Label* l = new Label();
  // Stored directly rather than through setString(), so that the layout runs once, when the font
  // is set.
  l->text_ = text;
  l->setBMFontFilePath(fntFile);
  l->autorelease();
  return l;
}

bool Label::setBMFontFilePath(const std::string& fntFile) {
  fontFile_ = fntFile;
  font_ = BMFont::load(fntFile);
  // Runs after a failed load too: with font_ null it clears the quads of the former font, while
  // the text and the file name stay.
  relayout();
  return font_ != nullptr;
}

void Label::setString(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  relayout();
}

// Walks the characters with a pen that moves right, measuring y downwards from zero, and lifts all
// quads at the end once the number of lines is known.
void Label::relayout() {
  quads_.clear();
  if (!font_ || text_.empty()) {
    setContentSize(Size(0, 0));
    return;
  }
  const float lh = static_cast<float>(font_->lineHeight());
  int line = 0;
  float pen = 0, lineWidth = 0, width = 0;
  uint32_t prev = 0;
  bool havePrev = false;
  for (uint32_t cp : decodeUtf8(text_)) {
    if (cp == '\n') {
      width = std::max(width, lineWidth);
      ++line;
      pen = lineWidth = 0;
      havePrev = false;
      continue;
    }
    const BMGlyph* g = font_->glyph(cp);
    // It takes no room either, and kerning is not applied across the gap it leaves.
    if (!g) {  // not in the font: skipped
      havePrev = false;
      continue;
    }
    if (havePrev) pen += static_cast<float>(font_->kerning(prev, cp));
    const float x0 = pen + g->xoffset;
    const float x1 = x0 + g->width;
    // A glyph without a picture, such as a space, gets no quad but still moves the pen below.
    if (g->width > 0 && g->height > 0) {
      const Texture* page = font_->page(g->page);
      const float pw = static_cast<float>(page->width());
      const float ph = static_cast<float>(page->height());
      // y measured down from the top of the first line for now.
      const float top = -(line * lh) - g->yoffset;
      quads_.push_back({x0, top - g->height, x1, top, g->x / pw, g->y / ph, (g->x + g->width) / pw,
                        (g->y + g->height) / ph, g->page});
    }
    pen += g->xadvance;
    lineWidth = std::max(lineWidth, std::max(pen, x1));
    prev = cp;
    havePrev = true;
  }
  width = std::max(width, lineWidth);
  // A trailing '\n' counts as a line. With a line height of 20, two lines give 40; a glyph on the
  // second with yoffset 3 and height 10 goes from -33..-23 to 7..17.
  const float height = (line + 1) * lh;
  for (GlyphQuad& q : quads_) {
    q.y0 += height;
    q.y1 += height;
  }
  setContentSize(Size(width, height));
}

// Cleaned because nlohmann's dump() throws by default on a string that is not valid UTF-8.
void Label::inspectExtra(nlohmann::ordered_json& out) const { out["text"] = sanitizeUtf8(text_); }

void Label::draw(Renderer& renderer, const Affine& m, uint8_t opacity) {
  if (quads_.empty() || opacity == 0) return;
  const Color4B c(color_.r, color_.g, color_.b, opacity);
  scratch_.clear();
  int runPage = quads_.front().page;
  // Sends the quads gathered so far, four vertices each, with the page they share. Text order is
  // kept, so glyphs on pages 0, 0, 1, 0 take three calls.
  auto sendRun = [&]() {
    if (scratch_.empty()) return;
    renderer.drawQuads(font_->page(runPage), scratch_.data(), static_cast<int>(scratch_.size() / 4),
                       blend_);
    scratch_.clear();
  };
  for (const GlyphQuad& q : quads_) {
    if (q.page != runPage) {
      sendRun();
      runPage = q.page;
    }
    // All four corners are transformed, as a rotated label's quads are no longer upright.
    const Vec2 bl = m.apply({q.x0, q.y0}), br = m.apply({q.x1, q.y0});
    const Vec2 tr = m.apply({q.x1, q.y1}), tl = m.apply({q.x0, q.y1});
    // The bottom corners take v1, since v0 is the top of the picture.
    scratch_.push_back({bl.x, bl.y, c, q.u0, q.v1});
    scratch_.push_back({br.x, br.y, c, q.u1, q.v1});
    scratch_.push_back({tr.x, tr.y, c, q.u1, q.v0});
    scratch_.push_back({tl.x, tl.y, c, q.u0, q.v0});
  }
  sendRun();
}

}  // namespace eng
