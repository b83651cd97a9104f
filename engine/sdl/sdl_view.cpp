// Backend: the desktop window. Needs SDL's video (any driver; X11 is asked
// through Xlib whether a window manager runs) and GL to make the window once
// (without it, a plain window). Cannot: follow high-DPI back buffers (one
// window pixel is one frame pixel), or keep a maximised
// window as such (the size before maximising is kept). The place kept is the
// frame's outer corner, which only a window manager that tells SDL its
// borders gives; elsewhere it is the picture's.
#include "engine/sdl/sdl_view.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/director.h"
#include "engine/event.h"
#include "engine/renderer.h"
#include "engine/sdl/sdl_desktop.h"
#include "engine/sdl/sdl_renderer.h"
#include "engine/texture.h"
#include "engine/verbose.h"

namespace eng {

namespace {

// Each display's area for windows (less the panels), the first display first.
std::vector<PixelRect> usableDisplays() {
  std::vector<PixelRect> all;
  const int n = SDL_GetNumVideoDisplays();
  for (int i = 0; i < n; ++i) {
    SDL_Rect r;
    if (SDL_GetDisplayUsableBounds(i, &r) != 0 && SDL_GetDisplayBounds(i, &r) != 0) continue;
    if (r.w > 0 && r.h > 0) all.push_back({r.x, r.y, r.w, r.h});
  }
  return all;
}

}  // namespace

SdlView::SdlView(WindowPtr window, Size frame, std::unique_ptr<Renderer> renderer)
    : View(frame, std::move(renderer)), window_(std::move(window)) {
  input_.onToggleFullscreen = [this] { toggleFullscreen(); };
}

// The renderer must not outlive its window.
SdlView::~SdlView() { dropRenderer(); }

SdlView* SdlView::open(const std::string& title, int width, int height,
                       const SdlWindowOptions& options, std::string* error) {
  const std::vector<PixelRect> displays = usableDisplays();
  const WindowPlace place =
      firstWindowPlace(width, height, options.fitDisplay,
                       options.remember ? loadWindowPlace() : std::nullopt, displays);
  // With no display to go by, SDL centres the window wherever it can.
  const int x = displays.empty() ? SDL_WINDOWPOS_CENTERED : place.windowed.x;
  const int y = displays.empty() ? SDL_WINDOWPOS_CENTERED : place.windowed.y;
  // Pixels are pixels: no high-DPI back buffer, so the mouse and the frame agree.
  // Made for GL from the start: the GL renderer would otherwise hide, destroy
  // and make the window again, which the player sees as a second window and
  // which costs a window manager's map and unmap on the way to the first
  // frame. No depth buffer (see createWindowRenderer): the visual is chosen
  // now. Where GL cannot load, a plain window takes the software renderer.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  WindowPtr w(SDL_CreateWindow(title.c_str(), x, y, place.windowed.w, place.windowed.h,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_OPENGL));
  if (!w)
    w.reset(SDL_CreateWindow(title.c_str(), x, y, place.windowed.w, place.windowed.h,
                             SDL_WINDOW_RESIZABLE));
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
  int ww = place.windowed.w, wh = place.windowed.h;
  SDL_GetWindowSize(w.get(), &ww, &wh);
  auto view = std::unique_ptr<SdlView>(new SdlView(
      std::move(w), Size(static_cast<float>(ww), static_cast<float>(wh)), std::move(r)));
  view->remember_ = options.remember;
  // As asked: the desktop may not have put its frame round the window yet.
  view->windowed_ = {place.windowed.x, place.windowed.y, ww, wh};
  auto* kept = static_cast<SdlView*>(keep(std::move(view)));
  if (place.fullscreen) kept->toggleFullscreen();
  // Opening is no change of place: only what the player does is written.
  kept->placeDirty_ = false;
  return kept;
}

bool SdlView::setIcon(const unsigned char* png, size_t size) {
  if (!window_ || !png || size == 0 || size > INT32_MAX) return false;
  SurfacePtr icon =
      decodeRgbaSurface(std::string(reinterpret_cast<const char*>(png), size), nullptr);
  if (!icon) return false;
  SDL_SetWindowIcon(window_.get(), icon.get());
  hasIcon_ = true;
  return true;
}

void useSdlWindows(std::function<void(SdlView&)> opened, SdlWindowOptions options) {
  View::setWindowMaker([opened, options](const std::string& title, int w, int h) -> View* {
    std::string error;
    SdlView* view = SdlView::open(title, w, h, options, &error);
    if (!view) {
      std::fprintf(stderr, "view: cannot open a window (%s)\n", error.c_str());
      return nullptr;
    }
    if (opened) opened(*view);
    return view;
  });
}

void SdlView::frameShown() {
  if (frameShown_) return;
  frameShown_ = true;
  if (isVerbose()) {
    std::fprintf(stderr, "window: first frame shown\n");
    std::fflush(stderr);
  }
  // Taken out first: work that asks for more work gets it at once.
  std::vector<std::function<void()>> work;
  work.swap(afterFirstFrame_);
  for (auto& w : work) w();
}

void SdlView::afterFirstFrame(std::function<void()> work) {
  if (!work) return;
  if (frameShown_)
    work();
  else
    afterFirstFrame_.push_back(std::move(work));
}

bool SdlView::handleEvent(const SDL_Event& e) {
  Director* d = Director::getInstance();
  if (input_.handleEvent(e)) return true;
  switch (e.type) {
    case SDL_QUIT:
      return false;
    case SDL_MOUSEBUTTONDOWN:
      // A press on a bar is on no part of the game.
      if (e.button.button == SDL_BUTTON_LEFT && !fingerDown_ &&
          isOnPicture(Vec2(static_cast<float>(e.button.x), static_cast<float>(e.button.y)))) {
        fingerDown_ = true;
        finger_ = fingerAt(e.button.x, e.button.y);
        d->queueTouch(TouchPhase::Began, 0, finger_);
      }
      break;
    case SDL_MOUSEMOTION:
      if (fingerDown_) {
        finger_ = fingerAt(e.motion.x, e.motion.y);
        d->queueTouch(TouchPhase::Moved, 0, finger_);
      }
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button == SDL_BUTTON_LEFT && fingerDown_) {
        fingerDown_ = false;
        d->queueTouch(TouchPhase::Ended, 0, fingerAt(e.button.x, e.button.y));
      }
      break;
    case SDL_WINDOWEVENT:
      if (e.window.windowID != SDL_GetWindowID(window_.get())) break;
      switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          setFrameSize(
              Size(static_cast<float>(e.window.data1), static_cast<float>(e.window.data2)));
          windowChanged();
          break;
        case SDL_WINDOWEVENT_MOVED:
          windowChanged();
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
  return ownFullscreen_ ||
         (window_ && (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN) != 0);
}

void SdlView::toggleFullscreen() {
  if (!window_) return;
  SDL_Window* w = window_.get();
  const bool leaving = isFullscreen();
  if (!leaving) windowChanged();  // the place to come back to, as it is now
  if (!leaving && refuseFullscreen_) {
    enteringRefused("refused for this run");
    return;
  }
  if (ownFullscreen_ || (!leaving && !desktopHasWindowManager(w))) {
    // Nobody to ask: SDL would call the window the screen's size and leave it
    // as it was, showing a corner of the frame. Cover the display instead.
    SDL_Rect screen{windowed_.x, windowed_.y, windowed_.w, windowed_.h};
    const int display = SDL_GetWindowDisplayIndex(w);
    if (!leaving && (display < 0 || SDL_GetDisplayBounds(display, &screen) != 0)) {
      enteringRefused(SDL_GetError());
      return;
    }
    ownFullscreen_ = !leaving;
    SDL_SetWindowBordered(w, leaving ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowPosition(w, screen.x, screen.y);
    SDL_SetWindowSize(w, screen.w, screen.h);
    if (!leaving) SDL_RaiseWindow(w);
  } else {
    // The desktop's own mode: no mode switch, and the frame is fitted (or
    // stretched) over the whole screen like any other window size.
    if (SDL_SetWindowFullscreen(w, leaving ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
      if (leaving)
        std::fprintf(stderr, "view: cannot leave fullscreen (%s)\n", SDL_GetError());
      else
        enteringRefused(SDL_GetError());
      return;
    }
    // Not every desktop gives the window its old size back by itself.
    if (leaving && windowed_.w > 0 && windowed_.h > 0)
      SDL_SetWindowSize(w, windowed_.w, windowed_.h);
  }
  followWindowSize();
  placeChanged();
}

void SdlView::enteringRefused(const char* why) {
  std::fprintf(stderr, "view: cannot change to fullscreen (%s)\n", why);
  fullscreenRefused();
}

void SdlView::followWindowSize() {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_.get(), &w, &h);
  if (w > 0 && h > 0) setFrameSize(Size(static_cast<float>(w), static_cast<float>(h)));
}

void SdlView::windowChanged() {
  if (!window_ || isFullscreen() || minimised_ ||
      (SDL_GetWindowFlags(window_.get()) & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)) != 0)
    return;
  PixelRect now = outerPlace();
  if (now.w <= 0 || now.h <= 0 || now == windowed_) return;
  windowed_ = now;
  placeChanged();
}

PixelRect SdlView::outerPlace() const {
  PixelRect r;
  SDL_GetWindowPosition(window_.get(), &r.x, &r.y);
  SDL_GetWindowSize(window_.get(), &r.w, &r.h);
  // SDL tells where the picture is; a new window is placed by its frame's
  // corner, so that corner is the place to keep, or the window would creep
  // down by a title bar each run.
  int top = 0, left = 0, bottom = 0, right = 0;
  if (SDL_GetWindowBordersSize(window_.get(), &top, &left, &bottom, &right) == 0) {
    r.x -= left;
    r.y -= top;
  }
  return r;
}

void SdlView::placeChanged() {
  placeDirty_ = true;
  placeChangedAt_ = Director::getInstance()->getSteps();
}

WindowPlace SdlView::place() const { return {windowed_, isFullscreen()}; }

void SdlView::storePlaceWhenSettled() {
  if (placeDirty_ && Director::getInstance()->getSteps() - placeChangedAt_ >= kPlaceSettleSteps)
    storePlace();
}

void SdlView::storePlace() {
  if (!remember_ || !placeDirty_) return;
  placeDirty_ = false;
  saveWindowPlace(place());
}

Vec2 SdlView::fingerAt(int x, int y) const {
  const Vec2 p = frameToDesign(Vec2(static_cast<float>(x), static_cast<float>(y)));
  const Size design = getDesignResolutionSize();
  return {std::clamp(p.x, 0.0f, design.width), std::clamp(p.y, 0.0f, design.height)};
}

}  // namespace eng
