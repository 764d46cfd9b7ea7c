// Tweens: end values, delays, ping-pong loops, Bézier end points, completion once,
// kill and pause by id, tag and target.
#include <gtest/gtest.h>

#include "engine/Scene.h"

using namespace qe;

namespace {

// Steps a real Scene at a fixed 1/60 second and checks where its tweens leave a node. A test adds
// tweens through scene.tweens(), calls RunFor to let frames pass, then reads the node's rect or a
// counter raised by a callback. Time passes only inside RunFor, so a test can move the node, or
// pause and kill tweens, at a known moment. The easing test needs no scene and calls Evaluate
// directly.
constexpr double kFrame = 1.0 / 60;

void RunFor(Scene& s, double seconds) {
  // Adding 0.5 rounds to the nearest frame, as the cast alone would drop one when the quotient
  // falls just short of a whole number. 0.25 s gives 15 frames and 0.35 s gives 21.
  int frames = int(seconds / kFrame + 0.5);
  for (int i = 0; i < frames; ++i) s.Step(kFrame);
}

struct TweenFixture : ::testing::Test {
  Scene scene;
  // Members are initialised in declaration order, so scene must stay above n.
  Node* n = scene.root()->AddChild("n");
};

TEST_F(TweenFixture, MoveAndScaleReachTheirEndValuesExactly) {
  int done = 0;
  scene.tweens().Move(n, {100, -50}, 0.5f).SetEase(Ease::OutBack).OnComplete([&] { ++done; });
  scene.tweens().Scale(n, {2, 3}, 0.3f).SetDelay(0.2f);
  RunFor(scene, 0.25);
  // At 0.25 s the scale has run for 0.05 of its 0.3 s, one sixth of the way from 1 to 2, so x is
  // about 1.167.
  EXPECT_EQ(n->rect.scale.x, 1.0f + (2.0f - 1.0f) * Evaluate(Ease::Linear, 0.05f / 0.3f))
      << "scale starts only after its delay";
  RunFor(scene, 1.0);
  EXPECT_EQ(n->rect.anchoredPosition, (Vec2{100, -50}));
  EXPECT_EQ(n->rect.scale, (Vec2{2, 3}));
  EXPECT_EQ(done, 1);
  EXPECT_EQ(scene.tweens().activeCount(), 0);
}

TEST_F(TweenFixture, StartValueIsTakenWhenTheDelayEnds) {
  scene.tweens().Move(n, {10, 0}, 0.1f).SetDelay(0.5f);
  RunFor(scene, 0.2);
  n->rect.anchoredPosition = {-100, 0};  // moved by someone else before the tween starts
  RunFor(scene, 0.35);
  // At 0.55 s the move is halfway: from -100 to 10 that is about -45. A start value taken at
  // creation would give about 5.
  EXPECT_LT(n->rect.anchoredPosition.x, 0);
  RunFor(scene, 0.2);
  EXPECT_EQ(n->rect.anchoredPosition.x, 10);
}

TEST_F(TweenFixture, PingPongGoesThereAndBackAndEndsAtTheStart) {
  int done = 0;
  float maxSeen = 0;
  scene.tweens().Value(0, 1, 0.5f, [&](float v) { maxSeen = std::max(maxSeen, v); n->rect.rotation = v; })
      .SetLoops(2, LoopType::PingPong).OnComplete([&] { ++done; });
  RunFor(scene, 0.5);
  // One frame is 1/30 of a leg, about 0.033, so the peak may fall one frame early or late.
  EXPECT_NEAR(n->rect.rotation, 1.0f, 0.04f);
  RunFor(scene, 0.6);
  EXPECT_EQ(n->rect.rotation, 0.0f);
  EXPECT_EQ(maxSeen, 1.0f);
  EXPECT_EQ(done, 1);
}

TEST_F(TweenFixture, EndlessLoopNeverCompletesUntilKilled) {
  int done = 0;
  Tween& t = scene.tweens().Value(0, 1, 0.1f, [](float) {}).SetLoops(-1, LoopType::PingPong)
                 .OnComplete([&] { ++done; });
  int id = t.id();
  RunFor(scene, 2.0);
  EXPECT_TRUE(scene.tweens().Exists(id));
  scene.tweens().Kill(id);
  RunFor(scene, 0.1);
  EXPECT_FALSE(scene.tweens().Exists(id));
  EXPECT_EQ(done, 0) << "a killed tween does not report completion";
}

TEST_F(TweenFixture, BezierStartsAtTheCurrentPositionAndEndsAtTheTarget) {
  n->rect.anchoredPosition = {0, 0};
  Vec2 mid{};
  scene.tweens().MoveBezier(n, {0, 100}, {100, 100}, {100, 0}, 1.0f);
  RunFor(scene, 0.5);
  mid = n->rect.anchoredPosition;
  RunFor(scene, 0.6);
  EXPECT_EQ(n->rect.anchoredPosition, (Vec2{100, 0}));
  // With t = 0.5 the cubic weights are 1, 3, 3, 1 over 8: x = (300 + 100) / 8 = 50 and y = (300 +
  // 300) / 8 = 75.
  EXPECT_NEAR(mid.x, 50, 2);
  EXPECT_NEAR(mid.y, 75, 2);  // the curve bulges towards its control points
}

TEST_F(TweenFixture, CompletionCallbackMayStartTheNextTween) {
  int chain = 0;
  scene.tweens().Move(n, {10, 0}, 0.1f).OnComplete([&] {
    ++chain;
    // This adds a tween from inside a completion callback, while the scene is still stepping.
    scene.tweens().Move(n, {20, 0}, 0.1f).OnComplete([&] { ++chain; });
  });
  RunFor(scene, 0.5);
  EXPECT_EQ(chain, 2);
  EXPECT_EQ(n->rect.anchoredPosition.x, 20);
}

TEST_F(TweenFixture, PauseAndKillByTargetAndTag) {
  Node* other = scene.root()->AddChild("other");
  scene.tweens().Move(n, {100, 0}, 1.0f);
  scene.tweens().Move(other, {100, 0}, 1.0f).SetTag("fly");
  RunFor(scene, 0.2);
  scene.tweens().PauseTarget(n, true);
  float pausedAt = n->rect.anchoredPosition.x;
  RunFor(scene, 0.3);
  EXPECT_EQ(n->rect.anchoredPosition.x, pausedAt);
  scene.tweens().Kill("fly");
  float killedAt = other->rect.anchoredPosition.x;
  scene.tweens().PauseTarget(n, false);
  RunFor(scene, 1.0);
  // A kill leaves the node where it stood, about 20, and does not jump it to 100.
  EXPECT_EQ(other->rect.anchoredPosition.x, killedAt);
  EXPECT_EQ(n->rect.anchoredPosition.x, 100);
}

TEST_F(TweenFixture, DestroyingTheTargetKillsItsTweens) {
  int done = 0;
  scene.tweens().Move(n, {100, 0}, 1.0f).OnComplete([&] { ++done; });
  RunFor(scene, 0.1);
  scene.Destroy(n);
  RunFor(scene, 1.5);  // would touch freed memory if the tween lived on
  EXPECT_EQ(done, 0);
  EXPECT_EQ(scene.tweens().activeCount(), 0);
}

TEST(Easing, EveryCurveStartsAtZeroAndEndsAtOne) {
  // The loop relies on the Ease values being consecutive; a curve placed after InOutBounce would
  // not be covered.
  for (int e = int(Ease::Linear); e <= int(Ease::InOutBounce); ++e) {
    EXPECT_EQ(Evaluate(Ease(e), 0), 0) << e;
    EXPECT_EQ(Evaluate(Ease(e), 1), 1) << e;
  }
}

}  // namespace
