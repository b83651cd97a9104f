#include "engine/sdl/sdl_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/application.h"
#include "engine/director.h"
#include "engine/event.h"
#include "engine/renderer.h"
#include "engine/sdl/sdl_renderer.h"

namespace eng {

namespace {

KeyCode keyCodeOf(SDL_Keycode sym) {
  return sym == SDLK_ESCAPE || sym == SDLK_AC_BACK ? KeyCode::KEY_BACK : KeyCode::KEY_OTHER;
}

}  // namespace

SdlView::SdlView(SDL_Window* window, Size frame, std::unique_ptr<Renderer> renderer)
    : View(frame, std::move(renderer)), window_(window) {}

SdlView::~SdlView() {
  // The renderer must not outlive its window.
  dropRenderer();
  if (window_) SDL_DestroyWindow(window_);
}

SdlView* SdlView::open(const std::string& title, int width, int height, std::string* error) {
  // Pixels are pixels: no high-DPI back buffer, so the mouse and the frame agree.
  SDL_Window* w = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   width, height, SDL_WINDOW_RESIZABLE);
  if (!w) {
    if (error) *error = SDL_GetError();
    return nullptr;
  }
  std::string note;
  std::unique_ptr<Renderer> r = createWindowRenderer(w, true, &note);
  if (!note.empty()) std::fprintf(stderr, "%s\n", note.c_str());
  if (!r) {
    if (error) *error = "no renderer for the window";
    SDL_DestroyWindow(w);
    return nullptr;
  }
  int ww = width, wh = height;
  SDL_GetWindowSize(w, &ww, &wh);
  auto view = std::unique_ptr<SdlView>(
      new SdlView(w, Size(static_cast<float>(ww), static_cast<float>(wh)), std::move(r)));
  return static_cast<SdlView*>(keep(std::move(view)));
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
  switch (e.type) {
    case SDL_QUIT:
      return false;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button == SDL_BUTTON_LEFT && !fingerDown_) {
        fingerDown_ = true;
        d->queueTouch(
            TouchPhase::Began, 0,
            frameToDesign(Vec2(static_cast<float>(e.button.x), static_cast<float>(e.button.y))));
      }
      break;
    case SDL_MOUSEMOTION:
      if (fingerDown_)
        d->queueTouch(
            TouchPhase::Moved, 0,
            frameToDesign(Vec2(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y))));
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button == SDL_BUTTON_LEFT && fingerDown_) {
        fingerDown_ = false;
        d->queueTouch(
            TouchPhase::Ended, 0,
            frameToDesign(Vec2(static_cast<float>(e.button.x), static_cast<float>(e.button.y))));
      }
      break;
    case SDL_KEYDOWN:
      if (!e.key.repeat) d->queueKey(keyCodeOf(e.key.keysym.sym), true);
      break;
    case SDL_KEYUP:
      d->queueKey(keyCodeOf(e.key.keysym.sym), false);
      break;
    case SDL_WINDOWEVENT:
      if (e.window.windowID != SDL_GetWindowID(window_)) break;
      switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          setFrameSize(
              Size(static_cast<float>(e.window.data1), static_cast<float>(e.window.data2)));
          break;
        case SDL_WINDOWEVENT_MINIMIZED:
          if (!minimised_) {
            minimised_ = true;
            Application::enterBackground();
          }
          break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
          if (minimised_) {
            minimised_ = false;
            Application::enterForeground();
          }
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
  return true;
}

}  // namespace eng
