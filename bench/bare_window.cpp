// The least a window can cost: SDL's accelerated renderer in a 480 x 800
// window, one cleared frame shown, then closed. start_time runs it beside the
// game's first window frame, as the part of that figure that is the driver's,
// and stops its clock at the line the game writes too.
#include <SDL.h>

#include <cstdio>

int main() {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* w = SDL_CreateWindow("bare", 0, 0, 480, 800, 0);
  SDL_Renderer* r = w ? SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED) : nullptr;
  if (!r) return 1;
  SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
  SDL_RenderClear(r);
  SDL_RenderPresent(r);
  std::fputs("window: first frame shown\n", stderr);
  std::fflush(stderr);
  SDL_DestroyRenderer(r);
  SDL_DestroyWindow(w);
  SDL_Quit();
  return 0;
}
