/*
 * Runs a Box2D world in fixed steps fed by the scene's frame time and keeps the list of bodies
 * taking part. In each step the bodies first push node changes into the solver, the solver
 * advances, and the bodies then copy the result back to their nodes.
 */
#include "engine/PhysicsWorld.h"

#include <algorithm>

#include <box2d/box2d.h>

#include "engine/Node.h"
#include "engine/RigidBody2D.h"
#include "engine/Scene.h"

namespace qe {

namespace {
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
// Frame times are sums of binary fractions; without the tolerance six frames of
// 1/60 s could add up to a hair under five steps.
constexpr double kStepTolerance = 1e-9;
}  // namespace

PhysicsWorld::PhysicsWorld() : world_(std::make_unique<b2World>(b2Vec2(0, 0))) {
  SetGravity(gravity_);
}

PhysicsWorld::PhysicsWorld(const PhysicsWorld& o)
    : Cloneable<PhysicsWorld>(o),
      unitsPerMeter(o.unitsPerMeter),
      maxStepsPerFrame(o.maxStepsPerFrame),
      world_(std::make_unique<b2World>(b2Vec2(0, 0))) {
  // Needs unitsPerMeter to be copied already, since the solver's gravity is divided by it.
  // Registered bodies and pending time are not taken over.
  SetGravity(o.gravity_);
}

PhysicsWorld::~PhysicsWorld() { ReleaseBodies(); }

void PhysicsWorld::SetGravity(Vec2 g) {
  gravity_ = g;
  world_->SetGravity(b2Vec2(g.x / unitsPerMeter, g.y / unitsPerMeter));
}

void PhysicsWorld::Update() {
  if (Scene* s = scene()) Advance(s->clock().deltaTime());
}

void PhysicsWorld::Advance(double seconds) {
  if (seconds > 0) pending_ += seconds;
  int taken = 0;
  while (pending_ + kStepTolerance >= kFixedStep && taken < maxStepsPerFrame) {
    StepOnce();
    pending_ -= kFixedStep;
    ++taken;
  }
  if (pending_ + kStepTolerance >= kFixedStep) pending_ = 0;  // behind: drop the rest
}

void PhysicsWorld::StepOnce() {
  for (RigidBody2D* b : bodies_) b->BeforeStep();
  world_->Step(float(kFixedStep), kVelocityIterations, kPositionIterations);
  for (RigidBody2D* b : bodies_) b->AfterStep();
  ++steps_;
}

void PhysicsWorld::Register(RigidBody2D* body) {
  if (std::find(bodies_.begin(), bodies_.end(), body) == bodies_.end()) bodies_.push_back(body);
}

void PhysicsWorld::Unregister(RigidBody2D* body) { std::erase(bodies_, body); }

void PhysicsWorld::OnDestroy() { ReleaseBodies(); }

// The list is emptied first, so a second call, from the destructor after OnDestroy, finds nothing
// to detach.
void PhysicsWorld::ReleaseBodies() {
  auto bodies = std::move(bodies_);
  bodies_.clear();
  for (RigidBody2D* b : bodies) b->DetachFromWorld();
}

}  // namespace qe
