#include "engine/sdl/sdl_view.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>

#include <SDL_image.h>

#include "engine/application.h"
#include "engine/director.h"
#include "engine/event.h"
#include "engine/renderer.h"
#include "engine/sdl/sdl_renderer.h"

namespace eng {

namespace {}  // namespace

SdlView::SdlView(WindowPtr window, Size frame, std::unique_ptr<Renderer> renderer)
    : View(frame, std::move(renderer)), window_(std::move(window)) {
  input_.onToggleFullscreen = [this] { toggleFullscreen(); };
}

// The renderer must not outlive its window.
SdlView::~SdlView() { dropRenderer(); }

SdlView* SdlView::open(const std::string& title, int width, int height, std::string* error) {
  // Pixels are pixels: no high-DPI back buffer, so the mouse and the frame agree.
  WindowPtr w(SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                               height, SDL_WINDOW_RESIZABLE));
  if (!w) {
    if (error) *error = SDL_GetError();
    return nullptr;
  }
  std::string note;
  std::unique_ptr<Renderer> r = createWindowRenderer(w.get(), true, &note);
  if (!note.empty()) std::fprintf(stderr, "%s\n", note.c_str());
  if (!r) {
    if (error) *error = "no renderer for the window";
    return nullptr;
  }
  int ww = width, wh = height;
  SDL_GetWindowSize(w.get(), &ww, &wh);
  auto view = std::unique_ptr<SdlView>(new SdlView(
      std::move(w), Size(static_cast<float>(ww), static_cast<float>(wh)), std::move(r)));
  return static_cast<SdlView*>(keep(std::move(view)));
}

bool SdlView::setIcon(const unsigned char* png, size_t size) {
  if (!window_ || !png || size == 0 || size > INT32_MAX) return false;
  SDL_RWops* rw = SDL_RWFromConstMem(png, static_cast<int>(size));
  SurfacePtr icon(rw ? IMG_Load_RW(rw, 1) : nullptr);
  if (!icon) return false;
  SDL_SetWindowIcon(window_.get(), icon.get());
  hasIcon_ = true;
  return true;
}

void useSdlWindows(std::function<void(SdlView&)> opened) {
  View::setWindowMaker([opened](const std::string& title, int w, int h) -> View* {
    std::string error;
    SdlView* view = SdlView::open(title, w, h, &error);
    if (!view) {
      std::fprintf(stderr, "view: cannot open a window (%s)\n", error.c_str());
      return nullptr;
    }
    if (opened) opened(*view);
    return view;
  });
}

bool SdlView::handleEvent(const SDL_Event& e) {
  Director* d = Director::getInstance();
  if (input_.handleEvent(e)) return true;
  switch (e.type) {
    case SDL_QUIT:
      return false;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button == SDL_BUTTON_LEFT && !fingerDown_) {
        fingerDown_ = true;
        finger_ =
            frameToDesign(Vec2(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
        d->queueTouch(TouchPhase::Began, 0, finger_);
      }
      break;
    case SDL_MOUSEMOTION:
      if (fingerDown_) {
        finger_ =
            frameToDesign(Vec2(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
        d->queueTouch(TouchPhase::Moved, 0, finger_);
      }
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button == SDL_BUTTON_LEFT && fingerDown_) {
        fingerDown_ = false;
        d->queueTouch(
            TouchPhase::Ended, 0,
            frameToDesign(Vec2(static_cast<float>(e.button.x), static_cast<float>(e.button.y))));
      }
      break;
    case SDL_WINDOWEVENT:
      if (e.window.windowID != SDL_GetWindowID(window_.get())) break;
      switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          setFrameSize(
              Size(static_cast<float>(e.window.data1), static_cast<float>(e.window.data2)));
          break;
        case SDL_WINDOWEVENT_MINIMIZED:
          minimised_ = true;
          break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
          minimised_ = false;
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          focused_ = false;
          // Keys let go elsewhere never come back as releases, nor may the
          // mouse button: the finger is lifted where it was, or it would drag
          // on under a button no longer held and swallow the next click.
          input_.releaseAll();
          if (fingerDown_) {
            fingerDown_ = false;
            d->queueTouch(TouchPhase::Ended, 0, finger_);
          }
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          focused_ = true;
          break;
        default:
          break;
      }
      updateBackground();
      break;
    default:
      break;
  }
  return true;
}

void SdlView::updateBackground() {
  // Minimised or out of focus is the phone's background: one moment each way.
  const bool away = minimised_ || !focused_;
  if (away == background_) return;
  background_ = away;
  if (!Application::getInstance()) return;
  if (away)
    Application::enterBackground();
  else
    Application::enterForeground();
}

bool SdlView::isFullscreen() const {
  return window_ && (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN) != 0;
}

void SdlView::toggleFullscreen() {
  if (!window_) return;
  const bool leaving = isFullscreen();
  if (!leaving) SDL_GetWindowSize(window_.get(), &windowedW_, &windowedH_);
  // The desktop's own mode: no mode switch, and the frame is stretched (or
  // letter-boxed) over the whole screen like any other window size.
  if (SDL_SetWindowFullscreen(window_.get(), leaving ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
    std::fprintf(stderr, "view: cannot change to or from fullscreen (%s)\n", SDL_GetError());
    return;
  }
  // Not every desktop gives the window its old size back by itself.
  if (leaving && windowedW_ > 0 && windowedH_ > 0)
    SDL_SetWindowSize(window_.get(), windowedW_, windowedH_);
  int w = 0, h = 0;
  SDL_GetWindowSize(window_.get(), &w, &h);
  if (w > 0 && h > 0) setFrameSize(Size(static_cast<float>(w), static_cast<float>(h)));
}

}  // namespace eng
