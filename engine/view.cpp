#include "engine/view.h"

#include <vector>

#include "engine/renderer.h"

namespace eng {

namespace {
std::vector<std::unique_ptr<View>>& views() {
  static std::vector<std::unique_ptr<View>> all;
  return all;
}
float g_zoom = 1.0f;
}  // namespace

View::View(Size frame, std::unique_ptr<Renderer> renderer)
    : frame_(frame), design_(frame), renderer_(std::move(renderer)) {
  if (renderer_) renderer_->setLogicalSize(design_);
}

View::~View() = default;

View* View::keep(std::unique_ptr<View> view) {
  views().push_back(std::move(view));
  return views().back().get();
}

void View::destroyAll() { views().clear(); }

void View::setZoomMultiplier(float zoom) { g_zoom = zoom > 0 ? zoom : 1.0f; }

float View::getZoomMultiplier() { return g_zoom; }

void View::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
  if (!(width > 0) || !(height > 0)) return;
  design_ = Size(width, height);
  policy_ = policy;
  if (renderer_) renderer_->setLogicalSize(design_);
}

void View::setFrameSize(Size frame) {
  frame_ = frame;
  // The renderer maps the design frame onto whatever the target is now.
  if (renderer_) renderer_->setLogicalSize(design_);
}

void View::dropRenderer() { renderer_.reset(); }

Vec2 View::frameToDesign(Vec2 p) const {
  if (!(frame_.width > 0) || !(frame_.height > 0)) return p;
  return {p.x * design_.width / frame_.width,
          design_.height - p.y * design_.height / frame_.height};
}

}  // namespace eng
