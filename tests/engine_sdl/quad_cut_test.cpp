// A scaled copy that reaches past the frame is drawn as only the part the frame
// shows; what shows must be what the whole copy would have put there. Each case
// draws the same node in the 720 x 1280 frame, where it reaches past the edges,
// and in a frame large enough to hold it whole at the same canvas scale, and
// compares the pixels the two share.
#include <gtest/gtest.h>
#include <SDL2/SDL.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

#include "ImageLibrary.h"
#include "PraiseWord.h"
#include "engine/Node.h"
#include "engine/Resources.h"
#include "engine/sdl/OffscreenRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

using namespace qe;

namespace {

struct Surface {
  SDL_Surface* s = nullptr;
  explicit Surface(SDL_Surface* loaded)
      : s(loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0) : nullptr) {
    if (loaded) SDL_FreeSurface(loaded);
  }
  ~Surface() {
    if (s) SDL_FreeSurface(s);
  }
  const Uint8* At(int x, int y) const {
    return static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
  }
};

// What a case draws: `pose` sets the node for each of two frames (a word that
// is still growing is drawn from a raster of another size, scaled).
using Make = std::function<Node*(Node& root)>;
using Pose = std::function<void(Node* n, int frame)>;

// Renders two frames of the node into a w x h frame (a steady colour is baked
// on the second) and returns the last.
Surface Draw(int w, int h, const Make& make, const Pose& pose, const std::string& name) {
  Resources resources{Resources::DefaultRoot()};
  OffscreenRenderer renderer{resources, w, h};
  Node root{"Canvas"};
  Node* n = make(root);
  for (int frame = 0; frame < 2; ++frame) {
    pose(n, frame);
    renderer.Render(&root, Color::Hex(0x202040));
  }
  const auto file = std::filesystem::temp_directory_path() /
                    ("quibbly-quad-cut-" + name + "-" + std::to_string(getpid()) + ".png");
  EXPECT_TRUE(renderer.SavePng(file));
  Surface out{ImageLibrary::Get().Load(file.string())};
  std::filesystem::remove(file);
  return out;
}

// Peak signal to noise ratio of the 720 x 1280 frame against the same window of
// the large one, which starts at (dx, dy); infinite when they are identical.
double Psnr(const Surface& frame, const Surface& large, int dx, int dy) {
  double sum = 0;
  for (int y = 0; y < 1280; ++y)
    for (int x = 0; x < 720; ++x) {
      const Uint8* a = frame.At(x, y);
      const Uint8* b = large.At(x + dx, y + dy);
      for (int c = 0; c < 3; ++c) sum += double(a[c] - b[c]) * double(a[c] - b[c]);
    }
  const double mse = sum / (720.0 * 1280.0 * 3.0);
  return mse == 0 ? INFINITY : 10 * std::log10(255.0 * 255.0 / mse);
}

struct CutCase {
  const char* what;
  Make make;
  Pose pose;
  int largeW, largeH;  // a frame at canvas scale 1 that holds the node whole
};

Node* Word(Node& root) { return PraiseWord(root); }

// A word shrinking to `scale` at `at`.
Pose Shrinking(float scale, Vec2 at) {
  return [=](Node* n, int frame) {
    const float s = frame == 0 ? scale * 1.1f : scale;
    n->rect.scale = {s, s};
    n->rect.anchoredPosition = at;
  };
}

Make Picture(const std::string& sprite, Color tint) {
  return [=](Node& root) {
    Node* n = root.AddChild("picture");
    auto* img = n->AddComponent<Image>();
    img->sprite = sprite;
    img->color = tint;
    return n;
  };
}

Pose Placed(Vec2 size, Vec2 at) {
  return [=](Node* n, int) {
    n->rect.sizeDelta = size;
    n->rect.anchoredPosition = at;
  };
}

}  // namespace

TEST(QuadCut, ACopyPastTheFrameShowsWhatTheWholeCopyWould) {
  const CutCase cases[] = {
      {"a growing word three frames wide, past both sides", Word, Shrinking(3.37f, {13.4f, 20}),
       2880, 1280},
      {"a growing word past the left side only", Word, Shrinking(1.61f, {-310.7f, 0}), 2880, 1280},
      {"a tinted picture past the top and bottom", Picture("Art/UI/star_full", {1, 0.8f, 0.6f, 0.9f}),
       Placed({500, 1900}, {31.3f, 57.6f}), 720, 3840},
      {"an opaque background past the top", Picture("Art/Backgrounds/game0", Color::White()),
       Placed({720, 1500}, {0, 300}), 720, 3840},
  };
  for (const auto& c : cases) {
    Surface frame = Draw(720, 1280, c.make, c.pose, "frame");
    Surface large = Draw(c.largeW, c.largeH, c.make, c.pose, "large");
    ASSERT_TRUE(frame.s && large.s) << c.what;
    // The canvas is centred in the large frame.
    const int dx = (c.largeW - 720) / 2, dy = (c.largeH - 1280) / 2;
    // Identical but for rare pixels whose sample falls on a texel edge (56-95 dB
    // here); a cut one pixel off, or without its margin, is 39-45 dB on the words.
    EXPECT_GT(Psnr(frame, large, dx, dy), 50.0) << c.what;
  }
}
