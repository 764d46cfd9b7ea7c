// Animated panels switched one at a time, and the scrolling strip's elements.
#include <gtest/gtest.h>

#include "engine/AnimationClip.h"
#include "engine/AnimationPlayer.h"
#include "engine/Scene.h"
#include "shell/CammStateElements.h"
#include "shell/ScreenManager.h"
#include "shell/StateElement.h"

namespace {

// Steps a scene by hand at 60 frames a second, so that times in the tests are scene time and not
// clock time. The panel tests give two small animated panels to a ScreenManager and look at which
// are active partway through a close and after it. The strip test starts one element with the
// button call and follows it until it stops.
constexpr double kFrame = 1.0 / 60;
void RunFor(qe::Scene& s, double seconds) {
  // Adding 0.5 rounds to the nearest frame, so 0.1 s is 6 steps even if the division comes out
  // just under 6.
  for (int i = 0; i < int(seconds / kFrame + 0.5); ++i) s.Step(kFrame);
}

// A panel whose "Open" bool moves it between an opening and a 0.3 s closing
// that ends in "Closed".
qe::AnimationPlayer* Panel(qe::Node* parent, const std::string& name) {
  qe::Node* n = parent->AddChild(name);
  // Starts hidden, so a panel seen active has been activated by the manager.
  n->SetActive(false);
  auto* a = n->AddComponent<qe::AnimationPlayer>();
  a->AddClip(qe::AnimationClip("Opening", 0.3f).Scale("", {{0, {0, 0}}, {0.3f, {1, 1}}}));
  a->AddClip(qe::AnimationClip("Closing", 0.3f).Scale("", {{0, {1, 1}}, {0.3f, {0, 0}}}));
  a->AddClip(qe::AnimationClip("Closed", 0.1f));
  a->SetDefaultState("Closed");
  a->AddTransition("Closed", "Opening").WhenTrue("Open");
  a->AddTransition("Opening", "Closing").WhenFalse("Open");
  // Lets a reopened panel turn back in the middle of its closing instead of reaching "Closed".
  a->AddTransition("Closing", "Opening").WhenTrue("Open");
  a->AddTransition("Closing", "Closed").AtExitTime(1);
  return a;
}

struct Panels : ::testing::Test {
  // Declared first because the members below are built from it in order; it also owns the nodes
  // they point to.
  qe::Scene scene;
  qe::Node* root = scene.root()->AddChild("menus");
  ScreenManager* manager = root->AddComponent<ScreenManager>();
  qe::AnimationPlayer* a = Panel(root, "a");
  qe::AnimationPlayer* b = Panel(root, "b");
};

TEST_F(Panels, OpeningAnotherPanelClosesAndHidesTheFirstOnceItIsClosed) {
  manager->OpenPanel(a);
  RunFor(scene, 0.5);
  EXPECT_TRUE(a->node()->activeSelf());
  manager->OpenPanel(b);
  EXPECT_EQ(manager->m_Open, b);
  EXPECT_EQ(root->children().back().get(), b->node()) << "the opened panel is drawn on top";
  RunFor(scene, 0.1);
  EXPECT_TRUE(a->node()->activeSelf()) << "still closing";
  // 0.7 s after the switch, well past the 0.3 s closing.
  RunFor(scene, 0.6);
  EXPECT_FALSE(a->node()->activeSelf());
  EXPECT_TRUE(b->node()->activeSelf());
}

TEST_F(Panels, ReopeningBeforeTheCloseEndsKeepsThePanel) {
  manager->OpenPanel(a);
  RunFor(scene, 0.5);
  manager->OpenPanel(b);
  RunFor(scene, 0.1);
  // The hiding of a that was waiting for "Closed" must not happen later, while b now has to close
  // in its turn.
  manager->OpenPanel(a);  // "Open" true again before "Closed"
  RunFor(scene, 1.0);
  EXPECT_TRUE(a->node()->activeSelf());
  EXPECT_FALSE(b->node()->activeSelf());
  manager->OpenPanel(a);
  EXPECT_EQ(manager->m_Open, a) << "opening the open panel changes nothing";
}

TEST(ScrollingStrip, ElementsSpinWrapAndSettleOnARow) {
  qe::Scene scene;
  qe::Node* strip = scene.root()->AddChild("strip");
  auto* button = strip->AddComponent<CammStateElements>();
  qe::Node* e = strip->AddChild("element");
  auto* element = e->AddComponent<StateElement>();
  element->speed = 2000;
  e->rect.anchoredPosition.y = -80;
  // Gives the components a few frames to start before the button is used.
  RunFor(scene, 0.1);
  button->ButtonCall();
  EXPECT_EQ(element->_speed, 2000);
  float lowest = 0;
  for (int i = 0; i < 60 * 3; ++i) {
    scene.Step(kFrame);
    lowest = std::min(lowest, e->rect.anchoredPosition.y);
  }
  EXPECT_GE(lowest, -880) << "wraps before falling past -880";
  // Stops at 79 s, 1 s short of the end; the next 2 s carry the element past it.
  RunFor(scene, 79.0 - 3);  // speed / 25 = 80 s of spin
  RunFor(scene, 2.0);
  EXPECT_EQ(element->_speed, 0);
  float y = e->rect.anchoredPosition.y;
  // Rows lie 160 apart through -80: y = -240 gives -160, whose remainder is 0.
  EXPECT_NEAR(std::fmod(y + 80, 160), 0, 0.01) << "settled on a row: " << y;
}

}  // namespace
