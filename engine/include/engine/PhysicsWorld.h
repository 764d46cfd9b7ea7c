#pragma once
// A 2D physics world on a node: every RigidBody2D below it (on the node itself or
// any descendant) lives in this world. Each scene therefore has its own worlds,
// and a body with no world among its ancestors gets one on the scene root.
//
// The world runs on game time (so it pauses with the time scale) in fixed steps
// of kFixedStep seconds: each frame adds the frame's time and takes as many whole
// steps as fit, at most maxStepsPerFrame; time beyond that is dropped, so a stall
// never makes the following frames fall further behind.
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

class b2World;

namespace qe {

class RigidBody2D;

class PhysicsWorld : public Cloneable<PhysicsWorld> {
 public:
  static constexpr double kFixedStep = 0.02;

  PhysicsWorld();
  PhysicsWorld(const PhysicsWorld& o);
  ~PhysicsWorld() override;

  // Canvas units per physics metre: body positions and collider sizes are given
  // in canvas units and divided by this before they reach the solver.
  float unitsPerMeter = 100;
  int maxStepsPerFrame = 8;

  // Gravity in canvas units per second squared (each body scales it).
  Vec2 gravity() const { return gravity_; }
  void SetGravity(Vec2 g);

  // Steps taken since the world was made.
  long stepCount() const { return steps_; }
  // Advances by seconds of game time: whole steps, bounded as described above.
  void Advance(double seconds);

  void Update() override;
  void OnDestroy() override;

  // Body bookkeeping, used by RigidBody2D.
  b2World* solver() const { return world_.get(); }
  void Register(RigidBody2D* body);
  void Unregister(RigidBody2D* body);

 private:
  void StepOnce();
  void ReleaseBodies();

  std::unique_ptr<b2World> world_;
  std::vector<RigidBody2D*> bodies_;
  Vec2 gravity_{0, -981};
  double pending_ = 0;
  long steps_ = 0;
};

}  // namespace qe
