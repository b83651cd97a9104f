#include "engine/view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/director.h"
#include "engine/renderer.h"

namespace eng {

namespace {
std::vector<std::unique_ptr<View>>& views() {
  static std::vector<std::unique_ptr<View>> all;
  return all;
}
float g_zoom = 1.0f;

View::WindowMaker& windowMaker() {
  static View::WindowMaker maker;
  return maker;
}

View::FullscreenRefused& fullscreenRefusedHandler() {
  static View::FullscreenRefused handler;
  return handler;
}

// A window that could not be opened: the game still gets a view to talk to.
class NoWindowView : public View {
 public:
  explicit NoWindowView(Size frame) : View(frame, nullptr) {}
};
}  // namespace

void View::setWindowMaker(WindowMaker maker) { windowMaker() = std::move(maker); }

void View::setFullscreenRefusedHandler(FullscreenRefused handler) {
  fullscreenRefusedHandler() = std::move(handler);
}

void View::fullscreenRefused() {
  // A copy: the handler may replace itself.
  if (FullscreenRefused handler = fullscreenRefusedHandler()) handler();
}

View* View::createWithRect(const std::string& title, Rect rect, float frameZoom) {
  float zoom = frameZoom * getZoomMultiplier();
  int w = std::max(1, static_cast<int>(std::lround(rect.size.width * zoom)));
  int h = std::max(1, static_cast<int>(std::lround(rect.size.height * zoom)));
  if (windowMaker()) {
    if (View* v = windowMaker()(title, w, h)) return v;
  } else {
    std::fprintf(stderr, "view: this run has no windows\n");
  }
  return keep(std::make_unique<NoWindowView>(Size(static_cast<float>(w), static_cast<float>(h))));
}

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
  if (renderer_) {
    renderer_->setKeepAspect(policy == ResolutionPolicy::SHOW_ALL);
    renderer_->setLogicalSize(design_);
  }
}

void View::setFrameSize(Size frame) {
  frame_ = frame;
  // The renderer maps the design frame onto whatever the target is now.
  if (renderer_) renderer_->setLogicalSize(design_);
  // A still screen would otherwise keep what the old size left there.
  Director::getInstance()->markFrameChanged();
}

void View::dropRenderer() { renderer_.reset(); }

Rect View::getViewport() const {
  if (policy_ != ResolutionPolicy::SHOW_ALL || !(frame_.width > 0) || !(frame_.height > 0) ||
      !(design_.width > 0) || !(design_.height > 0))
    return Rect(0, 0, frame_.width, frame_.height);
  return fitInside(design_, frame_);
}

Vec2 View::frameToDesign(Vec2 p) const {
  const Rect vp = getViewport();
  if (!(vp.size.width > 0) || !(vp.size.height > 0)) return p;
  return {(p.x - vp.origin.x) * design_.width / vp.size.width,
          design_.height - (p.y - vp.origin.y) * design_.height / vp.size.height};
}

bool View::isOnPicture(Vec2 p) const {
  const Rect vp = getViewport();
  // Half open: the pixel just right of (or below) the picture is a bar's.
  return p.x >= vp.origin.x && p.x < vp.getMaxX() && p.y >= vp.origin.y && p.y < vp.getMaxY();
}

Rect fitInside(Size design, Size frame) {
  const float scale = std::min(frame.width / design.width, frame.height / design.height);
  const float w = design.width * scale, h = design.height * scale;
  // Whole pixels, so that the bars on either side differ by one at most.
  const float x = std::floor((frame.width - w) / 2), y = std::floor((frame.height - h) / 2);
  return Rect(x, y, w, h);
}

}  // namespace eng
