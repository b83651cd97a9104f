#include "engine/window_place.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numeric>

#include "engine/settings_store.h"

namespace eng {

namespace {

const char* const kX = "windowX";
const char* const kY = "windowY";
const char* const kWidth = "windowWidth";
const char* const kHeight = "windowHeight";
const char* const kFullscreen = "windowFullscreen";

long long area(const PixelRect& r) {
  return r.w > 0 && r.h > 0 ? static_cast<long long>(r.w) * r.h : 0;
}

long long overlap(const PixelRect& a, const PixelRect& b) {
  const long long x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const long long x1 =
      std::min(static_cast<long long>(a.x) + a.w, static_cast<long long>(b.x) + b.w);
  const long long y1 =
      std::min(static_cast<long long>(a.y) + a.h, static_cast<long long>(b.y) + b.h);
  return x1 > x0 && y1 > y0 ? (x1 - x0) * (y1 - y0) : 0;
}

PixelRect centredIn(int w, int h, const PixelRect& area) {
  return {area.x + (area.w - w) / 2, area.y + (area.h - h) / 2, w, h};
}

// The largest w x h of the shape w0 x h0 inside maxW x maxH, at least 1 x 1.
void scaleInto(int w0, int h0, int maxW, int maxH, int& w, int& h) {
  const double s = std::min(static_cast<double>(maxW) / w0, static_cast<double>(maxH) / h0);
  w = std::max(1, static_cast<int>(std::floor(w0 * s)));
  h = std::max(1, static_cast<int>(std::floor(h0 * s)));
}

}  // namespace

PixelRect fitWindow(int shapeW, int shapeH, const PixelRect& usable) {
  shapeW = std::max(1, shapeW);
  shapeH = std::max(1, shapeH);
  const int availW =
      std::max(1, usable.w - static_cast<int>(std::lround(usable.w * kWindowMargin)));
  const int availH =
      std::max(1, usable.h - static_cast<int>(std::lround(usable.h * kWindowMargin)));
  // Whole multiples of 3 x 5 keep the frame's shape to the pixel, so the bars
  // of a fresh window are nothing at all.
  const int g = std::gcd(shapeW, shapeH);
  const int rw = shapeW / g, rh = shapeH / g;
  const int k = std::min(availW / rw, availH / rh);
  int w = 0, h = 0;
  if (k >= 1) {
    w = k * rw;
    h = k * rh;
  } else {
    scaleInto(shapeW, shapeH, availW, availH, w, h);
  }
  return centredIn(w, h, usable);
}

PixelRect placeOnDisplays(const PixelRect& wanted, const std::vector<PixelRect>& usable) {
  if (usable.empty() || wanted.w <= 0 || wanted.h <= 0) return wanted;
  long long visible = 0, most = 0;
  size_t best = 0;
  for (size_t i = 0; i < usable.size(); ++i) {
    const long long o = overlap(wanted, usable[i]);
    visible += o;
    if (o > most) {
      most = o;
      best = i;
    }
  }
  // Mostly on screen, across one display or several: where the player put it.
  if (visible * 4 >= area(wanted) * 3) return wanted;
  const PixelRect& d = usable[best];
  int w = wanted.w, h = wanted.h;
  if (w > d.w || h > d.h) scaleInto(wanted.w, wanted.h, d.w, d.h, w, h);
  // On no display at all (one was unplugged): the middle of the first.
  if (most == 0) return centredIn(w, h, d);
  // Partly off: slid back in whole.
  return {std::clamp(wanted.x, d.x, d.x + d.w - w), std::clamp(wanted.y, d.y, d.y + d.h - h), w, h};
}

WindowPlace firstWindowPlace(int askedW, int askedH, bool fit,
                             const std::optional<WindowPlace>& remembered,
                             const std::vector<PixelRect>& usable) {
  askedW = std::max(1, askedW);
  askedH = std::max(1, askedH);
  WindowPlace place;
  if (usable.empty()) {
    place.windowed = {0, 0, askedW, askedH};
  } else if (fit) {
    place.windowed = fitWindow(askedW, askedH, usable[0]);
  } else {
    place.windowed = centredIn(askedW, askedH, usable[0]);
  }
  if (!remembered) return place;
  PixelRect r = remembered->windowed;
  // A size given for this run wins over the remembered one; the place stays.
  if (!fit) {
    r.w = askedW;
    r.h = askedH;
  }
  place.windowed = placeOnDisplays(r, usable);
  place.fullscreen = fit && remembered->fullscreen;
  return place;
}

std::optional<WindowPlace> loadWindowPlace() {
  const SettingsStore* s = SettingsStore::getInstance();
  WindowPlace p;
  p.windowed = {s->getIntegerForKey(kX, INT_MIN), s->getIntegerForKey(kY, INT_MIN),
                s->getIntegerForKey(kWidth, INT_MIN), s->getIntegerForKey(kHeight, INT_MIN)};
  if (p.windowed.x == INT_MIN || p.windowed.y == INT_MIN || p.windowed.w < kMinRememberedSide ||
      p.windowed.h < kMinRememberedSide)
    return std::nullopt;
  // Beyond any desktop there is: a damaged or hand-made value, not a place.
  constexpr int kFar = 1 << 20;
  if (std::abs(p.windowed.x) > kFar || std::abs(p.windowed.y) > kFar || p.windowed.w > kFar ||
      p.windowed.h > kFar)
    return std::nullopt;
  p.fullscreen = s->getBoolForKey(kFullscreen, false);
  return p;
}

void saveWindowPlace(const WindowPlace& place) {
  SettingsStore* s = SettingsStore::getInstance();
  // A kill halfway must not leave the old position with the new size.
  SettingsStore::Transaction together(s);
  s->setIntegerForKey(kX, place.windowed.x);
  s->setIntegerForKey(kY, place.windowed.y);
  s->setIntegerForKey(kWidth, place.windowed.w);
  s->setIntegerForKey(kHeight, place.windowed.h);
  s->setBoolForKey(kFullscreen, place.fullscreen);
}

bool isWindowPlaceKey(const std::string& key) {
  return key == kX || key == kY || key == kWidth || key == kHeight || key == kFullscreen;
}

}  // namespace eng
