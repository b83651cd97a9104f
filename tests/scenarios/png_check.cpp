// Checks a screenshot: png_check FILE WIDTH HEIGHT [X Y RRGGBB]...
// The picture must have that size, must not be blank (a handful of distinct
// colours at least), and each listed pixel (from the top left) must be within
// a small distance of the colour given.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

int main(int argc, char** argv) {
  if (argc < 4 || (argc - 4) % 3 != 0) {
    std::fprintf(stderr, "usage: png_check FILE WIDTH HEIGHT [X Y RRGGBB]...\n");
    return 2;
  }
  SDL_Surface* loaded = IMG_Load(argv[1]);
  if (!loaded) {
    std::fprintf(stderr, "png_check: cannot read %s: %s\n", argv[1], IMG_GetError());
    return 1;
  }
  SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (!s) return 1;
  int failures = 0;
  const int w = std::atoi(argv[2]), h = std::atoi(argv[3]);
  if (s->w != w || s->h != h) {
    std::fprintf(stderr, "png_check: %s is %dx%d, expected %dx%d\n", argv[1], s->w, s->h, w, h);
    ++failures;
  }
  auto pixel = [&](int x, int y) {
    const auto* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
    return (Uint32(p[0]) << 16) | (Uint32(p[1]) << 8) | Uint32(p[2]);
  };
  std::set<Uint32> colours;
  for (int y = 0; y < s->h; y += 2)
    for (int x = 0; x < s->w; x += 2) colours.insert(pixel(x, y));
  if (colours.size() < 8) {
    std::fprintf(stderr, "png_check: %s looks blank (%zu colours)\n", argv[1], colours.size());
    ++failures;
  }
  for (int i = 4; i + 2 < argc; i += 3) {
    int x = std::atoi(argv[i]), y = std::atoi(argv[i + 1]);
    Uint32 want = static_cast<Uint32>(std::strtoul(argv[i + 2], nullptr, 16));
    if (x < 0 || y < 0 || x >= s->w || y >= s->h) {
      std::fprintf(stderr, "png_check: (%d, %d) is outside the picture\n", x, y);
      ++failures;
      continue;
    }
    Uint32 got = pixel(x, y);
    int worst = 0;
    for (int shift = 0; shift <= 16; shift += 8)
      worst = std::max(worst, std::abs(int((got >> shift) & 255) - int((want >> shift) & 255)));
    if (worst > 40) {
      std::fprintf(stderr, "png_check: pixel (%d, %d) is %06X, expected about %06X\n", x, y, got,
                   want);
      ++failures;
    }
  }
  SDL_FreeSurface(s);
  return failures ? 1 : 0;
}
