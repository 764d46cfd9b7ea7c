// A background cropped to fill shows the middle of its picture in the
// rectangle's shape, instead of stretching the picture to it.
#include <gtest/gtest.h>

#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/ui/Image.h"
#include "engine/ui/RenderDevice.h"

namespace {

// Every picture is 200 x 100 pixels; the source rectangle of each draw is kept.
class WidePictureDevice : public qe::RenderDevice {
 public:
  qe::Rect src{};
  qe::TextureInfo Texture(const std::string&) override { return {1, 200, 100}; }
  qe::Vec2 MeasureText(const qe::TextStyle&, const std::string&) override { return {}; }
  void DrawTexture(const qe::TextureInfo&, qe::Rect s, const qe::Quad&, qe::Color) override { src = s; }
  void DrawSolid(const qe::Quad&, qe::Color) override {}
  void DrawText(const qe::TextStyle&, const std::string&, const qe::Quad&, qe::Color) override {}
  void PushClip(qe::Rect) override {}
  void PopClip() override {}
};

TEST(ImageCrop, ABackgroundShowsItsMiddleInTheRectanglesShape) {
  struct Case {
    qe::Vec2 size;
    bool crop;
    qe::Rect src;
  };
  for (const Case& c : {Case{{100, 100}, true, {50, 0, 100, 100}},   // a square window: the middle square
                        Case{{400, 100}, true, {0, 25, 200, 50}},    // a wider one: the middle band
                        Case{{100, 100}, false, {0, 0, 200, 100}}}) { // not asked: the whole picture
    qe::Scene scene;
    qe::Node* n = scene.root()->AddChild("bg");
    n->rect.sizeDelta = c.size;
    auto* img = n->AddComponent<qe::Image>();
    img->sprite = "Art/Backgrounds/menu";
    img->cropToFill = c.crop;
    WidePictureDevice d;
    img->Draw(d);
    EXPECT_FLOAT_EQ(d.src.x, c.src.x);
    EXPECT_FLOAT_EQ(d.src.y, c.src.y);
    EXPECT_FLOAT_EQ(d.src.w, c.src.w);
    EXPECT_FLOAT_EQ(d.src.h, c.src.h);
  }
}

}  // namespace
