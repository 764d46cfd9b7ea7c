// Hit tests and pointer routing: disabled or inactive areas are never hit, the
// topmost wins (a tile over its slot), and clicks reach only what is on top.
#include <gtest/gtest.h>

#include "engine/Input.h"
#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Collider2D.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/LayoutElement.h"

using namespace qe;

namespace {

// Builds small node trees and checks what a point hits, what a tap clicks and where layout groups
// put children. This struct holds a slot with a tile over it, and its tests query Physics2D or a
// collider directly, without stepping a frame. Clicks goes the longer way: Tap writes the pointer
// into the shared Input and steps the scene, and a listener counts the result. The layout and
// canvas tests make their own scenes and compare with sizes worked out by hand. Since ui comes
// from scene.root(), scene must stay declared before it.
struct BoardScene {
  Scene scene;
  Canvas canvas;
  Node* ui = scene.root()->AddChild("Canvas");
  Node* slot = nullptr;
  Node* tile = nullptr;

  void Build() {
    // At the reference size one window pixel is one canvas unit, so test points can be read as
    // either.
    canvas.Fit(scene.root(), 720, 1280);
    ui->rect.Stretch();
    slot = Add("slot", "Drop", {0, 0}, {90, 90});
    tile = Add("tile", "Emoji", {10, 10}, {90, 90});  // later sibling: drawn on top
  }
  Node* Add(const char* name, const char* tag, Vec2 pos, Vec2 size) {
    Node* n = ui->AddChild(name);
    n->SetTag(tag);
    n->rect.anchoredPosition = pos;
    n->rect.sizeDelta = size;
    n->AddComponent<Collider2D>();
    return n;
  }
  // The slot covers x 315 to 405 and y 595 to 685, the tile 325 to 415 and 605 to 695, so this
  // point lies in both.
  Vec2 Centre() { return {360, 640}; }
};

// Keeping the scene in a plain base struct lets a test build further copies of it besides the
// fixture's own.
struct Board : ::testing::Test, BoardScene {
  void SetUp() override { Build(); }
};

TEST_F(Board, TopmostColliderWinsAndTagsFilter) {
  EXPECT_EQ(Physics2D::OverlapPoint(scene, Centre()), tile->GetComponent<Collider2D>());
  EXPECT_EQ(Physics2D::OverlapPoint(scene, Centre(), "Drop"), slot->GetComponent<Collider2D>());
  auto all = Physics2D::OverlapPointAll(scene, Centre());
  ASSERT_EQ(all.size(), 2u);
  // The list runs from front to back, so the covered slot comes second.
  EXPECT_EQ(all[1], slot->GetComponent<Collider2D>());
  // No frame is stepped before the next query, so the new sibling order has to count at once.
  tile->SetAsFirstSibling();  // now under the slot
  EXPECT_EQ(Physics2D::OverlapPoint(scene, Centre()), slot->GetComponent<Collider2D>());
}

TEST_F(Board, DisabledOrInactiveAreasAreNeverHit) {
  struct Case {
    const char* what;
    std::function<void(BoardScene&)> change;
  };
  std::vector<Case> cases = {
      {"collider disabled", [](BoardScene& b) { b.tile->GetComponent<Collider2D>()->SetEnabled(false); }},
      {"node inactive", [](BoardScene& b) { b.tile->SetActive(false); }},
      {"parent inactive", [](BoardScene& b) { b.ui->SetActive(false); }},
  };
  for (auto& c : cases) {
    // Each case gets a fresh scene, because its change would otherwise carry over into the next.
    BoardScene b;
    b.Build();
    c.change(b);
    // Only the tile has this tag, so a result other than its collider means that nothing was hit.
    EXPECT_NE(Physics2D::OverlapPoint(b.scene, b.Centre(), "Emoji"),
              b.tile->GetComponent<Collider2D>()) << c.what;
  }
}

TEST_F(Board, HitAreaFollowsScaleAndRotation) {
  tile->rect.scale = {0.5f, 0.5f};  // now 45 x 45 around (370, 650)
  // Half of 45 is 22.5, so the right edge is at 392.5: 400 is outside and 390 inside.
  EXPECT_FALSE(tile->GetComponent<Collider2D>()->HitTest({370 + 30, 650}));
  EXPECT_TRUE(tile->GetComponent<Collider2D>()->HitTest({370 + 20, 650}));
  tile->rect.scale = {1, 1};
  tile->rect.sizeDelta = {200, 20};
  tile->rect.rotation = 90;  // tall and thin now
  // Turned by 90 degrees, the area reaches 100 up and down but only 10 to each side. Without the
  // rotation both answers would be reversed.
  EXPECT_TRUE(tile->GetComponent<Collider2D>()->HitTest({370, 650 + 90}));
  EXPECT_FALSE(tile->GetComponent<Collider2D>()->HitTest({370 + 90, 650}));
}

struct Clicks : ::testing::Test {
  Scene scene;
  Canvas canvas;
  Node* ui = scene.root()->AddChild("Canvas");
  int clicks = 0;
  Button* button = nullptr;

  void SetUp() override {
    canvas.Fit(scene.root(), 720, 1280);
    ui->rect.Stretch();
    ui->AddComponent<EventSystem>();
    Node* b = ui->AddChild("button");
    b->rect.sizeDelta = {200, 100};
    b->AddComponent<Image>();
    button = b->AddComponent<Button>();
    button->AddListener([this] { ++clicks; });
  }
  // Presses in one frame and releases in the next. Input is shared by all tests, so each step is
  // followed by EndFrame, and pointerHeld is put back to false by hand; pointerDown and pointerUp
  // are not reset here.
  void Tap(Vec2 down, Vec2 up) {
    Input& in = Input::Get();
    in.pointer = down;
    in.pointerDown = in.pointerHeld = true;
    scene.Step(1.0 / 60);
    in.EndFrame();
    in.pointer = up;
    in.pointerUp = true;
    in.pointerHeld = false;
    scene.Step(1.0 / 60);
    in.EndFrame();
  }
};

TEST_F(Clicks, PressAndReleaseInsideClicksOnce) {
  // The button covers x 260 to 460 and y 590 to 690, so both points are inside.
  Tap({360, 640}, {370, 650});
  EXPECT_EQ(clicks, 1);
  Tap({360, 640}, {600, 1000});  // released outside: no click
  EXPECT_EQ(clicks, 1);
}

TEST_F(Clicks, NonInteractableButtonsAndCoveredButtonsDoNotClick) {
  button->interactable = false;
  Tap({360, 640}, {360, 640});
  EXPECT_EQ(clicks, 0);
  // The message has to set the same flag that was cleared directly above, or the next tap would
  // not count.
  button->node()->SendMessage("SetInteractable", true);
  Tap({360, 640}, {360, 640});
  EXPECT_EQ(clicks, 1);
  Node* cover = ui->AddChild("popupBackground");
  cover->rect.Stretch();
  // The cover is added last and so lies on top; being half transparent does not let the press
  // through.
  cover->AddComponent<Image>()->color = {0, 0, 0, 0.5f};
  Tap({360, 640}, {360, 640});
  EXPECT_EQ(clicks, 1) << "a panel drawn over the button takes the press";
}

TEST_F(Clicks, ListenersRunInOrderAndMayReplaceTheList) {
  std::vector<int> order;
  button->SetListeners({[&] { order.push_back(1); },
                        [&] {
                          order.push_back(2);
                          // The list is emptied while a click is still going through it. That
                          // click must finish with the listeners it began with, so 3 still runs,
                          // and 9 waits for the second click.
                          button->RemoveAllListeners();
                          button->AddListener([&] { order.push_back(9); });
                        },
                        [&] { order.push_back(3); }});
  button->Click();
  button->Click();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 9}));
}

TEST(Layout, HorizontalRowCentresChildrenAndHonoursLayoutElements) {
  Scene scene;
  Canvas canvas;
  canvas.Fit(scene.root(), 720, 1280);
  Node* row = scene.root()->AddChild("row");
  row->rect.sizeDelta = {700, 100};
  auto* h = row->AddComponent<HorizontalLayoutGroup>();
  h->spacing = 10;
  for (int i = 0; i < 3; ++i) {
    Node* c = row->AddChild("c" + std::to_string(i));
    c->rect.sizeDelta = {90, 90};
    // The preferred width replaces the 90 set above, and Arrange writes it back into sizeDelta.
    if (i == 1) c->AddComponent<LayoutElement>()->preferredWidth = 50;
  }
  Node* ignored = row->AddChild("ignored");
  // An ignored child must add neither width nor a gap; one more gap alone would shift the whole
  // row.
  ignored->AddComponent<LayoutElement>()->ignoreLayout = true;
  ignored->rect.anchoredPosition = {123, 0};
  h->Arrange();
  // 90 + 10 + 50 + 10 + 90 = 250 wide, centred on the row.
  EXPECT_FLOAT_EQ(row->child(0)->rect.anchoredPosition.x, -125 + 45);
  // The second child starts after 90 + 10, at -25, and half its width of 50 puts its centre at 0.
  EXPECT_FLOAT_EQ(row->child(1)->rect.anchoredPosition.x, -125 + 100 + 25);
  EXPECT_FLOAT_EQ(row->child(2)->rect.anchoredPosition.x, 125 - 45);
  EXPECT_FLOAT_EQ(row->child(1)->rect.sizeDelta.x, 50);
  EXPECT_FLOAT_EQ(ignored->rect.anchoredPosition.x, 123);
}

TEST(Layout, VerticalColumnStacksFromTheTopAndSkipsInactiveChildren) {
  Scene scene;
  Canvas canvas;
  canvas.Fit(scene.root(), 720, 1280);
  Node* column = scene.root()->AddChild("column");
  column->rect.sizeDelta = {200, 500};
  auto* v = column->AddComponent<VerticalLayoutGroup>();
  v->spacing = 20;
  for (int i = 0; i < 3; ++i) column->AddChild("c" + std::to_string(i))->rect.sizeDelta = {100, 80};
  // The inactive child takes neither height nor spacing. Counted in, the column would be 80 + 20 +
  // 80 + 20 + 120 = 320 tall.
  column->child(1)->SetActive(false);
  column->child(2)->AddComponent<LayoutElement>()->preferredHeight = 120;
  v->Arrange();
  // 80 + 20 + 120 = 220 tall, centred: the first child's top at +110.
  EXPECT_FLOAT_EQ(column->child(0)->rect.anchoredPosition.y, 110 - 40);
  // Here y grows upwards: the bottom edge is at -110 and half of 120 above it gives -50.
  EXPECT_FLOAT_EQ(column->child(2)->rect.anchoredPosition.y, -110 + 60);
  EXPECT_FLOAT_EQ(column->child(2)->rect.anchoredPosition.x, 0);
  EXPECT_FLOAT_EQ(column->child(2)->rect.sizeDelta.y, 120);
}

TEST(CanvasFit, WideAndNarrowWindowsKeepTheReferenceInside) {
  struct Case { int w, h; Vec2 size; };
  // The smaller of w / 720 and h / 1280 sets the scale, and the other side grows. For 600 x 1400
  // that is 600 / 720, so the height becomes 1400 * 720 / 600 = 1680.
  Case cases[] = {{720, 1280, {720, 1280}}, {360, 640, {720, 1280}},
                  {1920, 1080, {1280.f * 1920 / 1080, 1280}}, {600, 1400, {720, 1680}}};
  for (auto& c : cases) {
    Scene scene;
    Canvas canvas;
    canvas.Fit(scene.root(), c.w, c.h);
    EXPECT_NEAR(canvas.size().x, c.size.x, 0.5f) << c.w << "x" << c.h;
    EXPECT_NEAR(canvas.size().y, c.size.y, 0.5f) << c.w << "x" << c.h;
    // Going to the window and back must return the same point at every scale, within rounding.
    Vec2 back = canvas.WindowToCanvas(canvas.CanvasToWindow({100, 200}));
    EXPECT_NEAR(back.x, 100, 1e-3);
    EXPECT_NEAR(back.y, 200, 1e-3);
  }
}

}  // namespace
