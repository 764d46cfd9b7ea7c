// Where a label puts its words: a centred line centres what shows, and a word
// wider than the line (a link) breaks between characters when asked to.
#include <gtest/gtest.h>

#include <vector>

#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/ui/RenderDevice.h"
#include "engine/ui/Text.h"

namespace {

// Every character is 10 units wide at any size; drawn runs are recorded.
class FixedWidthDevice : public qe::RenderDevice {
 public:
  struct Drawn {
    std::string text;
    float x;
  };
  std::vector<Drawn> drawn;
  qe::TextureInfo Texture(const std::string&) override { return {}; }
  qe::Vec2 MeasureText(const qe::TextStyle& s, const std::string& utf8) override {
    return {10.f * float(utf8.size()), float(s.size)};
  }
  void DrawTexture(const qe::TextureInfo&, qe::Rect, const qe::Quad&, qe::Color) override {}
  void DrawSolid(const qe::Quad&, qe::Color) override {}
  void DrawText(const qe::TextStyle&, const std::string& utf8, const qe::Quad& q, qe::Color) override {
    drawn.push_back({utf8, q.toCanvas.Apply({q.local.x, 0}).x});
  }
  void PushClip(qe::Rect) override {}
  void PopClip() override {}
};

struct Label {
  qe::Scene scene;
  qe::Text* text;
  explicit Label(float width) {
    qe::Node* n = scene.root()->AddChild("label");
    n->rect.sizeDelta = {width, 200};
    text = n->AddComponent<qe::Text>();
    text->fontSize = 20;
  }
};

TEST(TextLayout, ACentredLineCentresItsVisibleTextNotItsBlanks) {
  struct Case {
    const char* text;
    float visibleLeft;  // where the first visible letter starts, from the label's left edge
  };
  // A 200-wide label; "Title" is 50 wide, so it starts at 75 whatever blanks surround it.
  for (Case c : {Case{"Title", 75}, Case{" Title", 75}, Case{"Title  ", 75}, Case{"  Title ", 75}}) {
    SCOPED_TRACE(std::string("'") + c.text + "'");
    Label l(200);
    l.text->text = c.text;
    FixedWidthDevice d;
    l.text->Draw(d);
    ASSERT_EQ(d.drawn.size(), 1u);
    const std::string& s = d.drawn[0].text;
    const float lead = 10.f * float(s.find_first_not_of(' '));
    const float left = l.text->node()->CanvasRect().x;
    EXPECT_FLOAT_EQ(d.drawn[0].x + lead - left, c.visibleLeft);
  }
}

TEST(TextLayout, ALongWordBreaksBetweenCharactersOnlyWhenAsked) {
  Label l(100);  // ten characters a line
  l.text->text = "see https://example.test/ab now";
  FixedWidthDevice d;
  auto lines = [&] {
    std::vector<std::string> out;
    for (const auto& line : l.text->Layout(d, 20, 100)) {
      std::string s;
      for (const auto& run : line.runs) s += run.utf8;
      out.push_back(s);
    }
    return out;
  };
  // By default the link stays whole and runs past the edge.
  EXPECT_EQ(lines(), (std::vector<std::string>{"see ", "https://example.test/ab ", "now"}));
  l.text->breakLongWords = true;
  EXPECT_EQ(lines(), (std::vector<std::string>{"see ", "https://ex", "ample.test", "/ab now"}));
}

}  // namespace
