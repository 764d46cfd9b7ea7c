// The least an SDL program does to show a frame: start video, open a 720x1280
// window and a renderer the way the game asks for one, clear, present once, quit.
// The baseline that the game's cold start is compared with.
#include <SDL2/SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

int main(int, char**) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 720,
                                        1280, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  SDL_Renderer* renderer =
      window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC)
             : nullptr;
  if (window && !renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer) {
    std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
    return 1;
  }
  SDL_SetRenderDrawColor(renderer, 0x1B, 0x1F, 0x3B, 0xFF);
  SDL_RenderClear(renderer);
  SDL_RenderPresent(renderer);
  // The first present's monotonic time, as the game notes it (see startup_timer).
  if (const char* file = std::getenv("QUIBBLY_FIRST_FRAME_FILE"); file && *file)
    if (FILE* f = std::fopen(file, "w")) {
      auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                    std::chrono::steady_clock::now().time_since_epoch()).count();
      std::fprintf(f, "%lld\n", static_cast<long long>(ns));
      std::fclose(f);
    }
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
