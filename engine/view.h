// The view: the window (or the off-screen frame of a headless run) with its
// renderer and the design resolution the game lays itself out in.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/types.h"

namespace eng {

class Renderer;

enum class ResolutionPolicy {
  // The design frame is stretched over the whole frame, width and height scaled
  // independently: nothing is cropped or letter-boxed.
  EXACT_FIT,
  // The design frame is scaled as large as it fits, keeping its shape, and
  // centred; the rest of the frame stays black.
  SHOW_ALL,
};

class View {
 public:
  // Opens a resizable window of rect's size times frameZoom (times the runner's
  // --zoom) through the installed window maker. Never null: without a maker, or
  // if no window can be opened, the view has no renderer.
  static View* createWithRect(const std::string& title, Rect rect, float frameZoom = 1.0f);
  // A window of width x height pixels, or null after one line on stderr.
  using WindowMaker = std::function<View*(const std::string& title, int width, int height)>;
  // Installed by the backend that has windows; null removes it.
  static void setWindowMaker(WindowMaker maker);
  // A view with an off-screen renderer of `frame` pixels: no window, no display
  // (engine/headless).
  static View* createHeadless(Size frame);
  // Views are kept by the engine (the Director does not own its view); the
  // runner destroys them all at exit.
  static void destroyAll();
  // Multiplies the size of every window opened from now on (the --zoom flag).
  static void setZoomMultiplier(float zoom);
  static float getZoomMultiplier();
  // Told when a window could not go fullscreen (F11, Alt+Enter), so the game
  // can say so on screen: the player pressed a key and the window stayed as
  // it was. Null removes it.
  using FullscreenRefused = std::function<void()>;
  static void setFullscreenRefusedHandler(FullscreenRefused handler);

  virtual ~View();
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
  Size getDesignResolutionSize() const { return design_; }
  ResolutionPolicy getResolutionPolicy() const { return policy_; }
  // The window's size in pixels.
  Size getFrameSize() const { return frame_; }
  // Null when the window could not be opened.
  Renderer* getRenderer() const { return renderer_.get(); }
  virtual bool isHeadless() const { return false; }
  // The window's icon from a PNG in memory; false if there is no window or
  // the picture cannot be read.
  virtual bool setIcon(const unsigned char* png, size_t size) {
    (void)png;
    (void)size;
    return false;
  }

  // A point in the frame (pixels, origin top left, y down) in design
  // coordinates (origin bottom left, y up). A point on a bar lands outside the
  // design frame.
  Vec2 frameToDesign(Vec2 framePoint) const;
  // Whether a point of the frame is on the picture, not on a bar.
  bool isOnPicture(Vec2 framePoint) const;
  // Where the design frame is drawn, in frame pixels (origin top left): the
  // whole frame, or the part of it inside the bars.
  Rect getViewport() const;

 protected:
  View(Size frame, std::unique_ptr<Renderer> renderer);
  void setFrameSize(Size frame);
  // Destroys the renderer now (a window's renderer must go before the window).
  void dropRenderer();
  // Registers a new view for destroyAll().
  static View* keep(std::unique_ptr<View> view);
  // A backend's switch to fullscreen was refused: calls the handler, if any.
  static void fullscreenRefused();

 private:
  Size frame_;
  Size design_;
  ResolutionPolicy policy_ = ResolutionPolicy::EXACT_FIT;
  std::unique_ptr<Renderer> renderer_;
};

// The largest rectangle of the design's shape inside frame, centred (frame
// pixels, origin top left).
Rect fitInside(Size design, Size frame);

}  // namespace eng
