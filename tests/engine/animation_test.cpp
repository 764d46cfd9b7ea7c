// Animation: clip sampling, playback on game time, events, and the state machine
// as the game uses it (a tile pop, a click pulse, a wheel pointer, an opening
// and closing panel).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/AnimationPlayer.h"
#include "engine/Log.h"
#include "engine/Scene.h"

using namespace qe;
using Mode = AnimationCondition::Mode;

namespace {

// Builds small clips in code, plays them on a tiny node tree and checks the pose, state and events
// after simulated time. The fixture gives each test a fresh scene with a tile, an icon below it
// and a player on the tile. A test registers clips, states and transitions, starts one by name or
// through a parameter, then moves time on with whole scene frames or one direct Advance. Log
// listeners and colour hooks live outside the fixture, so a test that installs them must also
// remove them.
constexpr double kFrame = 1.0 / 60;

// Collects warnings for the length of a test.
struct Warnings {
  std::vector<std::string> lines;
  // The listener captures this, so the object has to stay where it was built. Declaring lines
  // before id means the vector exists before a message can arrive, and the destructor removes the
  // listener before the vector goes.
  int id = AddLogListener([this](LogLevel level, std::string_view m) {
    // The message arrives as a view, so its text is copied to outlast the call.
    if (level >= LogLevel::Warning) lines.emplace_back(m);
  });
  ~Warnings() { RemoveLogListener(id); }
};

// Each initialiser uses a member declared above it, so the order of these fields matters: scene,
// then tile, then the icon and player on it.
struct AnimationFixture : ::testing::Test {
  Scene scene;
  Node* tile = scene.root()->AddChild("Tile");
  Node* icon = tile->AddChild("Icon");
  AnimationPlayer* player = tile->AddComponent<AnimationPlayer>();

  void RunFor(double seconds) {
    // Adding 0.5 rounds to the nearest whole frame, so a quotient just under a whole number loses
    // no frame: 0.15 s is 9 frames and 0.55 s is 33.
    for (int i = 0, n = int(seconds / kFrame + 0.5); i < n; ++i) scene.Step(kFrame);
  }
};

TEST(AnimationClipSampling, KeysInterpolateHoldOrStep) {
  AnimationClip clip("c", 1);
  clip.Rotation("", {{0.5f, 90}, {0, 0}, {1, 0}});  // keys out of order on purpose
  clip.Rotation("", {{0, 0}, {0.5f, 90}}, Interpolation::Step);
  const AnimationTrack& linear = clip.tracks()[0];
  const AnimationTrack& stepped = clip.tracks()[1];
  struct Case { float t, linear, stepped; };
  // Times outside the keys hold the nearest end, hence 0 at -1 and the last key's value at 2. At
  // 0.25 the linear track is halfway from 0 to 90, so 45, while the stepped one keeps 0 until
  // exactly 0.5 and then holds 90.
  for (Case c : {Case{-1, 0, 0}, {0, 0, 0}, {0.25f, 45, 0}, {0.5f, 90, 90}, {0.75f, 45, 90}, {2, 0, 90}}) {
    SCOPED_TRACE(c.t);
    EXPECT_FLOAT_EQ(linear.Sample(c.t)[0], c.linear);
    EXPECT_FLOAT_EQ(stepped.Sample(c.t)[0], c.stepped);
  }
}

TEST_F(AnimationFixture, PopPlaysOnGameTimeAndEndsOnItsLastKey) {
  AnimationClip pop("ItemAnimation", 0.3f);
  pop.Scale("", {{0, {1, 1}}, {0.15f, {1.3f, 1.3f}}, {0.3f, {1, 1}}});
  pop.Position("Icon", {{0, {0, 0}}, {0.3f, {0, 30}}});
  player->AddClip(pop);
  player->Play("ItemAnimation");
  EXPECT_TRUE(player->IsPlaying("ItemAnimation"));
  EXPECT_EQ(player->time(), 0);

  // Nine frames land on the middle key, so the scale is at its peak of 1.3, and the icon is
  // halfway along its 30 units, at 15.
  RunFor(0.15);
  EXPECT_NEAR(tile->rect.scale.x, 1.3f, 1e-4);
  EXPECT_NEAR(icon->rect.anchoredPosition.y, 15, 1e-3) << "a descendant by path";
  scene.clock().SetTimeScale(0);
  RunFor(0.5);
  EXPECT_NEAR(player->normalizedTime(), 0.5f, 1e-4) << "paused with the game";
  scene.clock().SetTimeScale(1);
  // Only 0.15 s of the clip is left, so 0.2 s runs past its end. The pose must then be exactly the
  // last key, not the last sampled frame, and the state keeps its name although nothing is
  // playing.
  RunFor(0.2);
  EXPECT_FALSE(player->isPlaying());
  EXPECT_EQ(player->currentStateName(), "ItemAnimation");
  EXPECT_EQ(tile->rect.scale, (Vec2{1, 1}));
  EXPECT_EQ(icon->rect.anchoredPosition, (Vec2{0, 30}));

  player->Play("ItemAnimation");  // again from the start
  EXPECT_TRUE(player->IsPlaying("ItemAnimation"));
  EXPECT_EQ(icon->rect.anchoredPosition, (Vec2{0, 0})) << "the first pose shows at once";
}

TEST_F(AnimationFixture, LoopsKeepPlayingAndUnscaledPlayersIgnoreTheTimeScale) {
  AnimationClip wiggle("Fast", 0.2f, true);
  wiggle.Rotation("", {{0, 0}, {0.1f, 10}, {0.2f, 0}});
  player->AddClip(wiggle);
  player->useUnscaledTime = true;
  player->Play("Fast");
  scene.clock().SetTimeScale(0);
  // With the game stopped, 0.55 s of a 0.2 s loop is 2.75 passes: normalizedTime counts whole
  // passes too. Three quarters of a pass is 0.15 s, halfway down from 10 to 0, so the rotation is
  // 5.
  RunFor(0.55);
  EXPECT_TRUE(player->IsPlaying("Fast"));
  EXPECT_NEAR(player->normalizedTime(), 2.75f, 1e-3);
  EXPECT_NEAR(tile->rect.rotation, 5, 1e-2);
}

TEST_F(AnimationFixture, ActiveAndColourTracks) {
  std::map<Node*, Color> colors;
  // Tint tracks read and write colour through these global hooks. The map stands in for coloured
  // components, and a node without an entry reads as white.
  TweenManager::SetColorAccess([&](Node* n) { return colors.count(n) ? colors[n] : Color::White(); },
                               [&](Node* n, Color c) { colors[n] = c; });
  AnimationClip fade("Highlight", 1);
  fade.Tint("Icon", {{0, Color::Clear()}, {1, Color::White()}});
  fade.Active("Icon", {{0, false}, {0.5f, true}});
  player->AddClip(fade);
  // Play applies the pose at time 0 itself, so the icon is already off before a frame has run. It
  // also shows that a track can switch an inactive node back on later.
  player->Play("Highlight");
  EXPECT_FALSE(icon->activeSelf());
  RunFor(0.5);
  EXPECT_TRUE(icon->activeSelf());
  EXPECT_NEAR(colors[icon].a, 0.5f, 1e-3);
  // The hooks hold a reference to the local map, so they must be cleared before it goes out of
  // scope.
  TweenManager::SetColorAccess({}, {});
}

TEST_F(AnimationFixture, EventsFireOncePerPassInOrder) {
  std::vector<std::string> fired;
  AnimationClip clip("Fast", 0.5f, true);
  // Events are added out of time order; they still have to fire by time.
  clip.Event(0.4f, [&] { fired.push_back("b"); })
      .Event(0, [&] { fired.push_back("start"); })
      .Event(0.1f, [&] { fired.push_back("a"); });
  player->AddClip(clip);
  // The event at time 0 fires inside Play, without waiting for a frame.
  player->Play("Fast");
  EXPECT_EQ(fired, (std::vector<std::string>{"start"}));
  // 1.2 s is two whole passes of 0.5 s plus 0.2 s. The third pass therefore fires its start and
  // the event at 0.1, but does not reach the one at 0.4.
  player->Advance(1.2f);  // one long frame crosses two pass starts
  EXPECT_EQ(fired, (std::vector<std::string>{"start", "a", "b", "start", "a", "b", "start", "a"}));
}

TEST_F(AnimationFixture, AnEventMayChooseTheNextState) {
  int late = 0;
  AnimationClip first("First", 1);
  // The handler calls Play from inside Advance. "Second" is looked up by name when the event
  // fires, so it may be added after this line.
  first.Event(0.2f, [&] { player->Play("Second"); }).Event(0.3f, [&] { ++late; });
  player->AddClip(first);
  player->AddClip(AnimationClip("Second", 1));
  player->Play("First");
  // This step crosses both events. The one at 0.2 switches state, which drops the one at 0.3, and
  // the remaining 0.3 s is not passed on to the new state, whose time stays 0.
  player->Advance(0.5f);
  EXPECT_EQ(player->currentStateName(), "Second");
  EXPECT_EQ(player->time(), 0);
  EXPECT_EQ(late, 0) << "the rest of the old clip's events do not run";
}

TEST_F(AnimationFixture, ClickPulseRunsOncePerTrigger) {
  // An empty clip name makes a state that only waits, with nothing to animate.
  player->AddState("Idle", "");
  AnimationClip click("click", 0.2f);
  click.Scale("", {{0, {1, 1}}, {0.1f, {0.9f, 0.9f}}, {0.2f, {1, 1}}});
  player->AddClip(click);
  player->AddAnyStateTransition("click").WhenTrigger("click");
  player->AddTransition("click", "Idle").AtExitTime();
  RunFor(0.1);
  EXPECT_EQ(player->currentStateName(), "Idle") << "the first state added is the default";

  player->SetTrigger("click");
  scene.Step(kFrame);
  EXPECT_EQ(player->currentStateName(), "click");
  // 0.3 s outlasts the 0.2 s pulse, so the exit transition returns to Idle. A trigger still set at
  // that point would start the pulse again.
  RunFor(0.3);
  EXPECT_EQ(player->currentStateName(), "Idle") << "the trigger was used up";

  player->SetTrigger("click");
  scene.Step(kFrame);
  RunFor(0.1);
  player->SetTrigger("click");  // again in the middle of the pulse
  scene.Step(kFrame);
  EXPECT_EQ(player->currentStateName(), "click");
  EXPECT_GT(player->time(), 0.1f) << "the pulse does not restart itself";
  EXPECT_TRUE(player->GetBool("click")) << "an unused trigger stays set";
}

TEST_F(AnimationFixture, PointerTicksOnItsIntegerParameter) {
  player->AddState("Rest", "");
  player->AddClip(AnimationClip("Fast", 0.2f, true).Rotation("", {{0, 0}, {0.1f, 8}, {0.2f, 0}}));
  player->AddClip(AnimationClip("Tick", 0.1f).Rotation("", {{0, 20}, {0.1f, 0}}));
  player->AddTransition("Rest", "Fast").WhenEquals("Tick", 1);
  player->AddAnyStateTransition("Tick").WhenEquals("Tick", 2);

  // "Tick" names both a state and an integer parameter; the two are kept apart.
  player->SetInteger("Tick", 1);
  RunFor(0.5);
  EXPECT_TRUE(player->IsPlaying("Fast"));
  player->SetInteger("Tick", 2);
  scene.Step(kFrame);
  EXPECT_EQ(player->currentStateName(), "Tick");
  EXPECT_EQ(player->GetInteger("Tick"), 2);
  scene.Step(kFrame);
  EXPECT_GT(player->time(), 0) << "no re-entry while the condition keeps holding";
  // Unlike the transition, a direct Play restarts the state it is already in, so the first key's
  // 20 shows at once.
  player->Play("Tick");  // the next segment: the game plays the tick again
  EXPECT_EQ(tile->rect.rotation, 20);
  // The clip lasts 0.1 s and its state has no way out, so the player stops there and holds the
  // last key.
  RunFor(0.2);
  EXPECT_FALSE(player->isPlaying());
  EXPECT_EQ(player->currentStateName(), "Tick");
  EXPECT_EQ(tile->rect.rotation, 0);
}

TEST_F(AnimationFixture, PanelOpensAndClosesOnABool) {
  Node* panel = scene.root()->AddChild("Panel");
  panel->SetActive(false);
  auto* anim = panel->AddComponent<AnimationPlayer>();
  // A clip of length 0 is a fixed pose. Being added first, it is also the default state the panel
  // starts in when activated.
  anim->AddClip(AnimationClip("Closed", 0).Scale("", {{0, {0, 0}}}));
  anim->AddClip(AnimationClip("Open", 0.25f).Scale("", {{0, {0, 0}}, {0.25f, {1, 1}}}));
  anim->AddClip(AnimationClip("Closing", 0.25f).Scale("", {{0, {1, 1}}, {0.25f, {0, 0}}}));
  anim->AddTransition("Closed", "Open").WhenTrue("Open");
  anim->AddTransition("Open", "Closing").WhenFalse("Open");
  anim->AddTransition("Closing", "Closed").AtExitTime();
  anim->AddTransition("Closing", "Open").WhenTrue("Open");

  panel->SetActive(true);
  anim->SetBool("Open", true);
  RunFor(0.5);
  EXPECT_EQ(anim->currentStateName(), "Open");
  EXPECT_EQ(panel->rect.scale, (Vec2{1, 1}));

  anim->SetBool("Open", false);
  RunFor(0.1);
  EXPECT_EQ(anim->currentStateName(), "Closing");
  anim->SetBool("Open", true);  // reopened before the closing finished
  scene.Step(kFrame);
  EXPECT_EQ(anim->currentStateName(), "Open");

  // Half a second covers the 0.25 s closing clip and the exit transition after it, so the panel
  // ends at rest in Closed.
  anim->SetBool("Open", false);
  RunFor(0.5);
  EXPECT_EQ(anim->currentStateName(), "Closed");
  EXPECT_EQ(panel->rect.scale, (Vec2{0, 0}));
}

TEST(AnimationConditions, IntegerAndBoolModes) {
  // Bool modes read the same stored integer as the comparisons: anything but 0 is true, so -1
  // fires True and 5 does not fire False. Greater and Less are strict at the threshold.
  struct Case { Mode mode; int threshold; int value; bool fires; };
  const Case cases[] = {
      {Mode::Equals, 2, 2, true},   {Mode::Equals, 2, 3, false},
      {Mode::NotEquals, 2, 3, true}, {Mode::NotEquals, 2, 2, false},
      {Mode::Greater, 2, 3, true},  {Mode::Greater, 2, 2, false},
      {Mode::Less, 2, 1, true},     {Mode::Less, 2, 2, false},
      {Mode::True, 0, -1, true},    {Mode::False, 0, 0, true}, {Mode::False, 0, 5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.mode) << " " << c.threshold << " value " << c.value);
    // This player sits on no node, so no scene steps it and the test has to call Advance itself.
    AnimationPlayer p;
    p.AddState("A", "");
    p.AddState("B", "");
    p.AddTransition("A", "B").When("n", c.mode, c.threshold);
    p.Play("A");
    p.SetInteger("n", c.value);
    p.Advance(0.1f);
    EXPECT_EQ(p.currentStateName(), c.fires ? "B" : "A");
  }
}

TEST_F(AnimationFixture, EnablingRestartsTheDefaultStateUnlessPlayChoseOne) {
  player->AddClip(AnimationClip("Glow", 1, true));
  player->AddClip(AnimationClip("Other", 1, true));
  player->SetDefaultState("Glow");
  player->Play("Other");
  RunFor(0.5);
  player->SetEnabled(false);
  player->SetEnabled(true);  // how the wheel restarts a segment's highlight
  EXPECT_EQ(player->currentStateName(), "Glow");
  EXPECT_EQ(player->time(), 0);

  // Play on an inactive node records a choice that activation must respect, whereas the disable
  // and enable above goes back to the default.
  tile->SetActive(false);
  player->Play("Other");
  tile->SetActive(true);
  EXPECT_EQ(player->currentStateName(), "Other");

  player->Stop();
  float held = player->time();
  RunFor(0.3);
  EXPECT_FALSE(player->isPlaying());
  EXPECT_EQ(player->time(), held);
}

TEST_F(AnimationFixture, MistakesAreLoggedAndChangeNothing) {
  Warnings warnings;
  // One clip carries a track that cannot resolve and one that can. A single key at 0 holds its
  // value for the whole clip.
  player->AddClip(AnimationClip("Pop", 1).Scale("Missing/Child", {{0, {2, 2}}}).Scale("", {{0, {2, 2}}}));
  player->Play("Pop");
  player->Play("NoSuchState");
  // These 12 frames sample the broken track again and again, yet the total stays at two warnings:
  // one for the node, one for the unknown state.
  RunFor(0.2);
  EXPECT_EQ(player->currentStateName(), "Pop");
  EXPECT_EQ(tile->rect.scale, (Vec2{2, 2})) << "the tracks that resolve still play";
  ASSERT_EQ(warnings.lines.size(), 2u) << "a missing node is reported once";
  EXPECT_NE(warnings.lines[0].find("Missing/Child"), std::string::npos);
  EXPECT_NE(warnings.lines[1].find("NoSuchState"), std::string::npos);
}

TEST_F(AnimationFixture, InstantiatedCopiesAnimateTheirOwnNodes) {
  player->AddClip(AnimationClip("ItemAnimation", 0.2f).Position("Icon", {{0, {0, 0}}, {0.2f, {0, 40}}}));
  player->SetDefaultState("ItemAnimation");
  // The original stays inactive, so its icon can only move if the copy's tracks were wrongly bound
  // to the original's nodes.
  tile->SetActive(false);  // a template
  Node* copy = scene.Instantiate(tile, scene.root());
  copy->SetActive(true);
  RunFor(0.3);
  EXPECT_EQ(copy->Find("Icon")->rect.anchoredPosition, (Vec2{0, 40}));
  EXPECT_EQ(icon->rect.anchoredPosition, (Vec2{0, 0}));
}

TEST_F(AnimationFixture, EachPlayerPlaysTheClipItHasNow) {
  Warnings warnings;  // the state played before its clip exists says so
  // A state played before its clip was added picks the clip up once it is.
  player->AddState("Late", "Late");
  player->Play("Late");
  RunFor(0.1);
  player->AddClip(AnimationClip("Late", 0.2f).Position("Icon", {{0, {0, 0}}, {0.2f, {0, 40}}}));
  player->Play("Late");
  RunFor(0.3);
  EXPECT_EQ(icon->rect.anchoredPosition, (Vec2{0, 40}));
  // A copy made while the original plays, given a clip of its own under the same name.
  Node* copy = scene.Instantiate(tile, scene.root());
  auto* copied = copy->GetComponent<AnimationPlayer>();
  // Adding a clip under an existing name replaces it for this player only. The opposite signs, 40
  // and -40, would expose a clip shared between the two.
  copied->AddClip(AnimationClip("Late", 0.2f).Position("Icon", {{0, {0, 0}}, {0.2f, {0, -40}}}));
  copied->Play("Late");
  player->Play("Late");
  RunFor(0.3);
  EXPECT_EQ(copy->Find("Icon")->rect.anchoredPosition, (Vec2{0, -40}));
  EXPECT_EQ(icon->rect.anchoredPosition, (Vec2{0, 40}));
}

}  // namespace
