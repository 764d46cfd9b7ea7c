// Physics: fixed steps on game time, angular drag, one-step torque, rotation in
// degrees on the node, determinism, and worlds kept apart per scene.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "engine/PhysicsWorld.h"
#include "engine/RigidBody2D.h"
#include "engine/Scene.h"

using namespace qe;

namespace {

// A frame is shorter than the 0.02 s fixed step, so some frames take no step at all: the first
// takes none, six frames take five and sixty take fifty.
constexpr double kFrame = 1.0 / 60;
constexpr float kRadToDeg = float(180 / std::numbers::pi);

// A wheel-like body: explicit mass and inertia, no gravity.
struct PhysicsFixture : ::testing::Test {
  // Declared before wheel, whose initializer already needs the scene's root.
  Scene scene;
  Node* wheel = scene.root()->AddChild("Wheel");
  RigidBody2D* body = nullptr;

  void SetUp() override {
    body = wheel->AddComponent<RigidBody2D>();
    body->SetMass(10);
    body->SetInertia(100);
    // With no drag, a velocity set by a test holds until the test changes it.
    body->SetAngularDamping(0);
  }
  // Looked up on each call, and null while the root has no world.
  PhysicsWorld* world() const { return scene.root()->GetComponent<PhysicsWorld>(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) scene.Step(kFrame);
  }
};

TEST_F(PhysicsFixture, StepsAreWholeFixedStepsOfTheTimeSoFar) {
  ASSERT_NE(world(), nullptr) << "a body without a world gets one on the scene root";
  for (int frame = 1; frame <= 600; ++frame) {
    scene.Step(kFrame);
    // The count follows from the total time, so rounding must not build up over 600 frames. The
    // 1e-9 keeps a quotient that lands just under a whole number, such as 4.9999999999 after frame
    // 6, from being floored to 4.
    ASSERT_EQ(world()->stepCount(), long(std::floor(frame * kFrame / PhysicsWorld::kFixedStep + 1e-9)))
        << "after frame " << frame;
  }
}

TEST_F(PhysicsFixture, AStallTakesBoundedStepsAndIsNotMadeUpLater) {
  Frames(1);
  long before = world()->stepCount();
  // Two seconds would be 100 fixed steps; the cap cuts that down.
  scene.Step(2.0);
  EXPECT_EQ(world()->stepCount() - before, world()->maxStepsPerFrame);
  before = world()->stepCount();
  // Six frames add 0.1 s, which is five steps whatever fraction of a step was left over from
  // before.
  Frames(6);
  EXPECT_EQ(world()->stepCount() - before, 5) << "the dropped time is not replayed";
}

TEST_F(PhysicsFixture, StopsWhileTheTimeScaleIsZero) {
  body->SetAngularVelocity(90);
  // Three frames are 0.05 s, enough for two steps, so the wheel is already turning when time
  // stops.
  Frames(3);
  scene.clock().SetTimeScale(0);
  long steps = world()->stepCount();
  float rotation = wheel->rect.rotation;
  Frames(60);
  EXPECT_EQ(world()->stepCount(), steps);
  EXPECT_EQ(wheel->rect.rotation, rotation);
}

TEST_F(PhysicsFixture, RotationIsDegreesOnTheNode) {
  body->SetRotation(30);
  EXPECT_EQ(body->rotation(), 30) << "a set angle reads back exactly";
  EXPECT_EQ(wheel->rect.rotation, 30);

  body->SetAngularVelocity(90);
  Frames(60);  // 50 steps of 0.02 s
  EXPECT_NEAR(body->angularVelocity(), 90, 1e-3);
  // Starting at 30 degrees, 90 degrees per second for one second ends at 120.
  EXPECT_NEAR(body->rotation(), 120, 1e-3);
  EXPECT_EQ(wheel->rect.rotation, body->rotation());

  // Stopped first, so that the angle written on the node is not turned further by the next steps.
  body->SetAngularVelocity(0);
  wheel->rect.rotation = 0;  // written on the node, as when a popup resets the wheel
  Frames(2);
  EXPECT_EQ(body->rotation(), 0);
  EXPECT_EQ(wheel->rect.rotation, 0);
}

TEST_F(PhysicsFixture, TorqueActsForOneStepOnly) {
  body->AddTorque(-5500);
  // One frame is only 0.0167 s and takes no step; the second brings the time to 0.033 s and takes
  // one.
  Frames(2);  // the first step
  ASSERT_EQ(world()->stepCount(), 1);
  // Torque over inertia times the step: -5500 / 100 * 0.02 = -1.1 radians per second, about -63
  // degrees per second.
  float expected = -5500.f / 100 * float(PhysicsWorld::kFixedStep) * kRadToDeg;
  EXPECT_NEAR(body->angularVelocity(), expected, 1e-2) << "negative torque turns clockwise";
  // Five more steps; a torque that was not cleared after its step would show as six times the
  // speed.
  Frames(6);
  EXPECT_NEAR(body->angularVelocity(), expected, 1e-2);
}

TEST_F(PhysicsFixture, AngularDragSlowsTheBodyUntilItStops) {
  body->SetAngularDamping(2);
  body->SetAngularVelocity(720);
  Frames(2);
  // 720 / 1.04 is about 692.3 degrees per second.
  EXPECT_NEAR(body->angularVelocity(), 720 / (1 + 0.02 * 2), 1e-2) << "one step of drag";
  float last = body->angularVelocity();
  int frames = 0;
  // The limit of 30 seconds of game time makes a body that never comes to rest fail the test
  // instead of hanging it.
  while (body->angularVelocity() != 0 && frames < 60 * 30) {
    Frames(1);
    // Equal is allowed, because a frame without a fixed step leaves the velocity as it was.
    ASSERT_LE(body->angularVelocity(), last);
    last = body->angularVelocity();
    ++frames;
  }
  EXPECT_EQ(body->angularVelocity(), 0);
  EXPECT_TRUE(body->isSleeping());
  float rest = wheel->rect.rotation;
  Frames(60);
  EXPECT_EQ(wheel->rect.rotation, rest);

  body->SetAngularVelocity(10);
  EXPECT_FALSE(body->isSleeping()) << "a new velocity wakes the body";
}

TEST_F(PhysicsFixture, InactiveBodyHoldsStill) {
  body->SetAngularVelocity(90);
  wheel->SetActive(false);
  Frames(30);
  EXPECT_EQ(wheel->rect.rotation, 0);
  wheel->SetActive(true);
  Frames(30);
  EXPECT_GT(wheel->rect.rotation, 0);
}

// The whole spin from a fresh scene each time: the result must not depend on
// anything but the inputs.
float Spin(float startDegrees) {
  Scene scene;
  Node* wheel = scene.root()->AddChild("Wheel");
  auto* body = wheel->AddComponent<RigidBody2D>();
  body->SetCircleCollider(300, 1);
  body->SetInertia(2);
  body->SetAngularDamping(0.8f);
  body->SetRotation(startDegrees);
  body->SetAngularVelocity(1);
  body->AddTorque(-5500);
  // Stops at the first frame that finds the body asleep, after a minute of game time at the
  // latest.
  for (int i = 0; i < 60 * 60 && !body->isSleeping(); ++i) scene.Step(kFrame);
  EXPECT_TRUE(body->isSleeping());
  return wheel->rect.rotation;
}

TEST(PhysicsDeterminism, TheSamePushEndsAtTheSameAngle) {
  float first = Spin(90);
  // Angles are not wrapped into one turn: from 90, more than a full turn clockwise ends below
  // -270.
  EXPECT_LT(first, 90 - 360) << "the push turns the wheel clockwise for more than a turn";
  // Compared exactly, not within a tolerance, since equal inputs must repeat the same arithmetic.
  for (int run = 0; run < 3; ++run) EXPECT_EQ(Spin(90), first);
  EXPECT_NE(Spin(120), first);
}

TEST(PhysicsWorlds, EachSceneSimulatesOnItsOwn) {
  // Held by pointer so that the test can tear this scene down while the other lives on.
  auto a = std::make_unique<Scene>();
  auto* bodyA = a->root()->AddChild("A")->AddComponent<RigidBody2D>();
  Scene b;
  auto* bodyB = b.root()->AddChild("B")->AddComponent<RigidBody2D>();
  bodyA->SetAngularVelocity(100);
  for (int i = 0; i < 30; ++i) a->Step(kFrame);
  EXPECT_EQ(bodyB->rotation(), 0);
  EXPECT_NE(a->root()->GetComponent<PhysicsWorld>(), b.root()->GetComponent<PhysicsWorld>());
  a.reset();  // a scene torn down with its bodies leaves the other running
  bodyB->SetAngularVelocity(100);
  for (int i = 0; i < 30; ++i) b.Step(kFrame);
  EXPECT_GT(bodyB->rotation(), 0);
}

TEST(PhysicsWorlds, BodiesUseTheNearestWorldAndSurviveItsDestruction) {
  Scene scene;
  Node* popup = scene.root()->AddChild("Popup");
  // Added before the body, which then finds this world on its parent and puts none on the scene
  // root.
  auto* world = popup->AddComponent<PhysicsWorld>();
  Node* wheel = popup->AddChild("Wheel");
  auto* body = wheel->AddComponent<RigidBody2D>();
  body->SetAngularVelocity(50);
  for (int i = 0; i < 6; ++i) scene.Step(kFrame);
  EXPECT_EQ(world->stepCount(), 5);
  EXPECT_EQ(scene.root()->GetComponent<PhysicsWorld>(), nullptr);
  scene.Destroy(popup);  // the world goes first, its bodies after it
  scene.Step(kFrame);
  EXPECT_EQ(scene.Find("Popup"), nullptr);
}

}  // namespace
