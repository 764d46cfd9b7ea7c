/*
 * Opens an SDL window with a renderer, feeds SDL events into the shared Input and runs the frame
 * loop over a Scene. Construction starts decoding the first screen's pictures, then opens the
 * window; when that fails the object still exists, ok() is false and error() holds the reason. Run
 * then repeats one order: pump events, step the scene, end the input frame, draw and present.
 * Mouse and touch positions pass through output pixels into canvas coordinates, so the canvas is
 * refitted whenever the output size changes.
 */
#include "engine/sdl/SdlWindow.h"

#include <SDL2/SDL.h>
#include <malloc.h>

#include "ScreenPng.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "PictureDecoder.h"
#include "SdlLibraries.h"
#include "SdlRenderDevice.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "engine/ui/UIRenderer.h"

namespace qe {

namespace {
// The plain names of the keys the game reads (see KeyPress); empty for others.
std::string KeyName(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_LEFT: return "left";
    case SDLK_RIGHT: return "right";
    case SDLK_UP: return "up";
    case SDLK_DOWN: return "down";
    case SDLK_TAB: return "tab";
    case SDLK_RETURN: case SDLK_KP_ENTER: return "enter";
    case SDLK_SPACE: return "space";
    case SDLK_BACKSPACE: return "backspace";
    case SDLK_ESCAPE: return "escape";
    case SDLK_F11: return "f11";
    default: break;
  }
  // Letters and digits have consecutive key codes, so an offset gives the character: SDLK_c -
  // SDLK_a is 2, and 'a' + 2 is 'c'. Keypad 1 to 9 share the names of the digit row.
  if (sym >= SDLK_a && sym <= SDLK_z) return std::string(1, char('a' + (sym - SDLK_a)));
  if (sym >= SDLK_0 && sym <= SDLK_9) return std::string(1, char('0' + (sym - SDLK_0)));
  if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9) return std::string(1, char('1' + (sym - SDLK_KP_1)));
  return {};
}

// The start time is a static local, fixed by the first call; later calls measure from it.
double SecondsSinceProcessStart() {
  static const auto start = std::chrono::steady_clock::now();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
// The initialiser makes that first call during static initialisation, so the time to the first
// present includes work done before the window is constructed.
const bool kStartNoted = (SecondsSinceProcessStart(), true);
// In bytes, 131072: a 200x200 picture at 4 bytes a pixel (160000) gets its own mapping, a 100x100
// one (40000) does not.
constexpr int kMmapThreshold = 128 * 1024;

// QUIBBLY_FIRST_FRAME_FILE names a file that gets the monotonic clock (ns) at the
// first present, so a start-up benchmark can time the first frame from outside.
void NoteFirstPresent() {
  const char* file = std::getenv("QUIBBLY_FIRST_FRAME_FILE");
  if (!file || !*file) return;
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                std::chrono::steady_clock::now().time_since_epoch()).count();
  if (FILE* f = std::fopen(file, "w")) {
    std::fprintf(f, "%lld\n", static_cast<long long>(ns));
    std::fclose(f);
  }
}
}  // namespace

// Holds the window's whole state. Scene and resources are references and must outlive it; window
// and renderer are raw pointers that ~SdlWindow destroys, after the device.
struct SdlWindow::Impl {
  Scene& scene;
  const Resources& resources;
  WindowOptions options;
  Canvas canvas;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  // Made only once the window and renderer exist, so a non-null device is what ok() tests.
  std::unique_ptr<SdlRenderDevice> device;
  std::string error;
  // Set by SDL_QUIT, RequestQuit or the platform's quit hook; Run looks at it between frames, so
  // the current frame is finished first.
  bool quit = false;
  // Stays -1 until a frame has been presented, which also marks the first-frame work in DrawFrame
  // as still to do.
  double firstPresent = -1;

  Impl(Scene& s, const Resources& r, WindowOptions o) : scene(s), resources(r), options(o) {}

  // The pictures the first frame shows, decoded on a thread of their own while
  // the window and its renderer are made; handed to the device and dropped
  // once that frame is presented.
  std::unique_ptr<PictureDecoder> ahead;
  // Paths the resources can't find are skipped, and with no files left the decoder stays null.
  void DecodeFirstScreen() {
    std::vector<std::string> files;
    for (const std::string& path : UIRenderer::Pictures(scene.root()))
      if (auto file = resources.Find(path)) files.push_back(file->string());
    if (!files.empty()) ahead = std::make_unique<PictureDecoder>(std::move(files));
  }

  WindowGeometry windowed;  // the last place and size out of fullscreen
  // Changes only after SDL has accepted the switch.
  bool fullscreen = false;

  // A remembered place counts when the window's middle is on some display.
  bool OnSomeDisplay(const WindowGeometry& g) {
    // If SDL reports no displays or an error, the loop doesn't run and Open centres the window.
    for (int d = 0; d < SDL_GetNumVideoDisplays(); ++d) {
      SDL_Rect b;
      // A 720x1280 window at (100, 50) has its middle at (460, 690).
      SDL_Point mid{g.x + g.width / 2, g.y + g.height / 2};
      if (SDL_GetDisplayBounds(d, &b) == 0 && SDL_PointInRect(&mid, &b)) return true;
    }
    return false;
  }

  // A remembered size wins if both sides are at least 200 and no width was asked for. Otherwise
  // the asked-for sizes are used, with 720x1280 filling whichever is absent.
  void ChooseSize(int& w, int& h) {
    if (options.geometry.width >= 200 && options.geometry.height >= 200 && options.width == 0) {
      w = options.geometry.width;
      h = options.geometry.height;
      return;
    }
    w = options.width > 0 ? options.width : 720;
    h = options.height > 0 ? options.height : 1280;
    // A size given in full is taken as it is, even when it is larger than the screen.
    if (options.width > 0 && options.height > 0) return;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0) {
      // Keep the portrait shape, a little smaller than the screen's height.
      int maxH = int(usable.h * 0.92);
      // With a usable height of 1040, maxH is 956 and 720x1280 becomes 537x956.
      if (h > maxH) {
        w = w * maxH / h;
        h = maxH;
      }
    }
  }

  // Each failing step stores SDL's message in error and returns false with the device still null;
  // whatever was already made is left for the destructor.
  bool Open() {
    if (!EnsureSdlLibraries(true)) {
      error = SDL_GetError();
      return false;
    }
    // Pixel buffers (decoded pictures, text runs, the driver's textures) come
    // and go in blocks of 100 KB to several MB. A fixed threshold gives each its
    // own mapping, handed back to the system when it is freed; the allocator's
    // own rising threshold would put them in the heap, where the holes they
    // leave stay resident.
    mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
    int w, h;
    ChooseSize(w, h);
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    WindowGeometry wanted = options.geometry;
    wanted.width = w;
    wanted.height = h;
    // The check uses the size just chosen, not the remembered one, so it tests the middle of the
    // window about to be made.
    if (wanted.placed && OnSomeDisplay(wanted)) {
      x = wanted.x;
      y = wanted.y;
    }
    window = SDL_CreateWindow(options.title.c_str(), x, y, w, h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
      error = SDL_GetError();
      return false;
    }
    // Recorded at once, so Geometry() has a place and size even if the window is never moved or
    // resized.
    NoteWindowed();
    if (options.geometry.fullscreen) ToggleFullscreen();
    SDL_SetWindowMinimumSize(window, 320, 480);
    if (!options.software)
      renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED |
                                    (options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0));
    // Null here means that software was asked for or that acceleration failed; both continue with
    // the same software renderer, and only the failure is logged.
    if (!renderer) {
      if (!options.software)
        LogInfo(std::string("accelerated renderer unavailable (") + SDL_GetError() +
                "); using the software renderer");
      // The software renderer's frame goes to the window as it is; otherwise SDL
      // may upload it to a GL texture every present, which costs more than drawing it.
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
      renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!renderer) {
      error = SDL_GetError();
      return false;
    }
    device = std::make_unique<SdlRenderDevice>(renderer, resources, canvas);
    device->EnablePrefetch(true);
    // May be null. The device keeps a plain pointer to the decoder, so DrawFrame clears it before
    // freeing the decoder.
    device->DecodedAhead(ahead.get());
    UIRenderer::SetDevice(device.get());
    Refit();
    // SDL sends SDL_TEXTINPUT events, which fill Input's typed text, only while text input is on.
    SDL_StartTextInput();
    InstallPlatformHooks();
    return true;
  }

  void InstallPlatformHooks() {
    Platform& p = Platform::Get();
    p.openUrl = [](const std::string& url) { return SDL_OpenURL(url.c_str()) == 0; };
    p.setClipboard = [](const std::string& t) { return SDL_SetClipboardText(t.c_str()) == 0; };
    p.quit = [this] { quit = true; };
    p.captureScreen = [this](const std::filesystem::path& file) { return Capture(file); };
  }

  // Reads back the frame at output size, which on a high-DPI display is larger than the window
  // size. The error string is a local one, so a failed capture leaves the window's error() as it
  // was.
  bool Capture(const std::filesystem::path& file) {
    int w, h;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    // The test of s comes first, so its pixels are not touched when the surface could not be made.
    bool ok = s && SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels,
                                        s->pitch) == 0;
    std::string error = ok ? "" : SDL_GetError();
    if (ok) ok = SaveScreenPng(s, file, error);
    if (s) SDL_FreeSurface(s);
    if (!ok) LogError("screen capture to " + file.string() + " failed: " + error);
    return ok;
  }

  // Fullscreen, minimised and maximised states are left out, so that windowed keeps the size to go
  // back to.
  void NoteWindowed() {
    if (fullscreen || (SDL_GetWindowFlags(window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED))) return;
    SDL_GetWindowPosition(window, &windowed.x, &windowed.y);
    SDL_GetWindowSize(window, &windowed.width, &windowed.height);
    windowed.placed = true;
  }

  void ToggleFullscreen() {
    // Taken before the switch, while SDL still reports the windowed place.
    if (!fullscreen) NoteWindowed();
    bool on = !fullscreen;
    if (SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
      LogWarning(std::string("fullscreen could not be switched: ") + SDL_GetError());
      return;
    }
    fullscreen = on;
    LogInfo(on ? "fullscreen" : "windowed");
    if (!on && windowed.placed) {
      SDL_SetWindowSize(window, windowed.width, windowed.height);
      SDL_SetWindowPosition(window, windowed.x, windowed.y);
    }
    Refit();
  }

  void Raise() {
    if (SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(window);
    SDL_RaiseWindow(window);
  }

  // Uses the renderer's output size in pixels, not the window's size, as the two differ on
  // high-DPI displays.
  void Refit() {
    int w, h;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    canvas.Fit(scene.root(), w, h);
  }

  // Mouse events come in window units: with a window 720 wide and an output of 1440, x = 100
  // becomes 200. The max guards against dividing by a zero size.
  Vec2 PixelFromWindow(float x, float y) {
    int ww, wh, pw, ph;
    SDL_GetWindowSize(window, &ww, &wh);
    SDL_GetRendererOutputSize(renderer, &pw, &ph);
    return {x * pw / std::max(1, ww), y * ph / std::max(1, wh)};
  }

  // Drains all waiting events into Input. Run calls it before Scene::Step, so the step sees this
  // frame's input, and ends the input frame after the step.
  void Pump() {
    Input& in = Input::Get();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      switch (e.type) {
        case SDL_QUIT: quit = true; break;
        case SDL_WINDOWEVENT:
          if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) Refit();
          if (e.window.event == SDL_WINDOWEVENT_MOVED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) NoteWindowed();
          // Testing windowFocused first means a repeated event doesn't report the same focus
          // change twice.
          if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && in.windowFocused) {
            in.windowFocused = false;
            in.focusLost = true;
          }
          if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED && !in.windowFocused) {
            in.windowFocused = true;
            in.focusGained = true;
          }
          break;
        case SDL_MOUSEBUTTONDOWN:
          // SDL also turns touches into mouse events, marked with SDL_TOUCH_MOUSEID. The finger
          // cases below handle those touches, so taking both would count a tap twice.
          if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
          in.pointer = canvas.WindowToCanvas(PixelFromWindow(e.button.x, e.button.y));
          in.pointerDown = in.pointerHeld = true;
          break;
        case SDL_MOUSEBUTTONUP:
          if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
          in.pointer = canvas.WindowToCanvas(PixelFromWindow(e.button.x, e.button.y));
          in.pointerUp = true;
          in.pointerHeld = false;
          break;
        case SDL_MOUSEMOTION:
          if (e.motion.which == SDL_TOUCH_MOUSEID) break;
          in.pointer = canvas.WindowToCanvas(PixelFromWindow(e.motion.x, e.motion.y));
          in.pointerMoved = true;
          break;
        case SDL_FINGERDOWN: case SDL_FINGERUP: case SDL_FINGERMOTION: {
          int pw, ph;
          SDL_GetRendererOutputSize(renderer, &pw, &ph);
          // Finger positions run from 0 to 1 across the window, so they are scaled by the output
          // size directly: 0.5 of 1440 is pixel 720.
          in.pointer = canvas.WindowToCanvas({e.tfinger.x * pw, e.tfinger.y * ph});
          if (e.type == SDL_FINGERDOWN) in.pointerDown = in.pointerHeld = true;
          if (e.type == SDL_FINGERUP) { in.pointerUp = true; in.pointerHeld = false; }
          break;
        }
        // Added up, since several wheel events can arrive in one frame: two notches give 120, and
        // smooth wheels give fractions.
        case SDL_MOUSEWHEEL: in.wheel += e.wheel.preciseY * 60.f; break;
        case SDL_KEYDOWN: {
          const SDL_Keycode sym = e.key.keysym.sym;
          const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
          const bool enterKey = sym == SDLK_RETURN || sym == SDLK_KP_ENTER;
          // Key repeats are ignored here, or holding F11 would flip the mode back and forth.
          if ((sym == SDLK_F11 || (alt && enterKey)) && !e.key.repeat) {
            ToggleFullscreen();
            break;  // Alt+Enter is the window's, not a tap
          }
          if (sym == SDLK_ESCAPE || sym == SDLK_AC_BACK) in.backKeyDown = true;
          if (sym == SDLK_BACKSPACE) in.backspace = true;
          if (enterKey) in.enter = true;
          // Comes on top of the flags above: Backspace sets its flag and is listed by name too.
          if (std::string name = KeyName(sym); !name.empty())
            in.keys.push_back({name, (e.key.keysym.mod & KMOD_SHIFT) != 0, alt, (e.key.keysym.mod & KMOD_CTRL) != 0});
          break;
        }
        case SDL_TEXTINPUT: in.typed += e.text.text; break;
        default: break;
      }
    }
  }

  // Draws and presents one frame and returns its draw calls. png and saved go together: when png
  // is given, saved must be too.
  int DrawFrame(const std::filesystem::path* png = nullptr, bool* saved = nullptr) {
    device->BeginFrame(options.clear);
    UIRenderer::Draw(scene.root(), *device);
    int draws = device->drawCalls();
    // Captured before the present, because the back buffer's contents are not defined after it.
    if (png) *saved = Capture(*png);
    SDL_RenderPresent(renderer);
    if (firstPresent < 0) {
      firstPresent = SecondsSinceProcessStart();
      NoteFirstPresent();
      // The device lets go of the decoder before it is destroyed.
      device->DecodedAhead(nullptr);
      ahead.reset();
    }
    return draws;
  }
};

SdlWindow::SdlWindow(Scene& scene, const Resources& resources, WindowOptions options)
    : impl_(std::make_unique<Impl>(scene, resources, options)) {
  (void)kStartNoted;
  // Started before Open, so that decoding runs while the window and renderer are being made.
  impl_->DecodeFirstScreen();
  impl_->Open();
}

SdlWindow::~SdlWindow() {
  // Cleared only if this window's device is still the current one, so a device set by someone else
  // stays.
  if (UIRenderer::Device() == impl_->device.get()) UIRenderer::SetDevice(nullptr);
  // The device's textures belong to the renderer and the renderer to the window, so they are
  // released in that order.
  impl_->device.reset();
  if (impl_->renderer) SDL_DestroyRenderer(impl_->renderer);
  if (impl_->window) SDL_DestroyWindow(impl_->window);
}

bool SdlWindow::ok() const { return impl_->device != nullptr; }
const std::string& SdlWindow::error() const { return impl_->error; }
Canvas& SdlWindow::canvas() { return impl_->canvas; }
void SdlWindow::RequestQuit() { impl_->quit = true; }
int SdlWindow::DrawFrame() { return ok() ? impl_->DrawFrame() : 0; }
// Draws and presents a whole frame; false when the window didn't open or the picture couldn't be
// saved.
bool SdlWindow::DrawFrameToPng(const std::filesystem::path& png) {
  bool saved = false;
  if (ok()) impl_->DrawFrame(&png, &saved);
  return saved;
}
double SdlWindow::firstPresentSeconds() const { return impl_->firstPresent; }
RenderMemory SdlWindow::memory() const { return ok() ? impl_->device->memory() : RenderMemory{}; }
void SdlWindow::ToggleFullscreen() {
  if (impl_->window) impl_->ToggleFullscreen();
}

// In fullscreen this still gives the windowed place and size, with the flag beside them, so both
// can be restored.
WindowGeometry SdlWindow::Geometry() const {
  WindowGeometry g = impl_->windowed;
  g.fullscreen = impl_->fullscreen;
  return g;
}

// Returns 1 at once, without calling onQuit, if the window didn't open, and 0 after a normal end.
int SdlWindow::Run(const std::function<void()>& onQuit) {
  if (!ok()) return 1;
  auto last = std::chrono::steady_clock::now();
  // The first frame is drawn before any update so the window shows at once; it
  // counts as the first of maxFrames.
  impl_->DrawFrame();
  if (impl_->options.afterFirstFrame) impl_->options.afterFirstFrame();
  int frames = 1;
  // Zero or less means no limit; with maxFrames at 1 the loop body never runs.
  bool limited = impl_->options.maxFrames > 0;
  while (!impl_->quit && !(limited && frames >= impl_->options.maxFrames)) {
    impl_->Pump();
    if (impl_->options.wantsRaise && impl_->options.wantsRaise()) impl_->Raise();
    auto now = std::chrono::steady_clock::now();
    // A long stall moves the scene on by at most 0.1 s: after 2.5 s away, dt is 0.1.
    double dt = std::min(0.1, std::chrono::duration<double>(now - last).count());
    last = now;
    impl_->scene.Step(dt);
    Input::Get().EndFrame();
    impl_->DrawFrame();
    ++frames;
    // Vsync paces the loop; without it, sleep the rest of a 1/60 s frame.
    double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - now).count();
    // After 5 ms of work, 11.67 ms remain and the delay is cut to 11.
    if (spent < 1.0 / 60) SDL_Delay(Uint32((1.0 / 60 - spent) * 1000));
  }
  // Called while the window, renderer and device still exist.
  if (onQuit) onQuit();
  // Gone from the screen at once: closing the audio and freeing textures after
  // this takes a while, and a window that lingers looks stuck.
  SDL_HideWindow(impl_->window);
  SDL_PumpEvents();
  return 0;
}

}  // namespace qe
