#pragma once
// A dynamic 2D body for the node it sits on. After every physics step the node's
// rectangle follows the body (rotation, and position when the body moved); a
// rotation or position written to the node directly is taken over by the body
// before the next step.
//
// Angles are degrees, counter-clockwise positive like RectTransform::rotation;
// angular velocity is degrees per second. The body finds its PhysicsWorld among
// the node's ancestors when it wakes.
//
// Mass: a circle collider of a radius (canvas units) and density gives mass and
// rotational inertia; setting mass or inertia directly overrides that.
// Gravity is off by default (gravityScale 0).
#include "engine/Component.h"
#include "engine/Math.h"

class b2Body;

namespace qe {

class PhysicsWorld;

class RigidBody2D : public Cloneable<RigidBody2D> {
 public:
  RigidBody2D() = default;
  // A copy takes the settings and current motion, not the live body.
  RigidBody2D(const RigidBody2D& o);
  ~RigidBody2D() override;

  // Angle in degrees (not wrapped: a turn and a half reads 540).
  float rotation() const;
  void SetRotation(float degrees);
  float angularVelocity() const;
  void SetAngularVelocity(float degreesPerSecond);
  // Linear velocity in canvas units per second.
  Vec2 velocity() const;
  void SetVelocity(Vec2 unitsPerSecond);

  // A torque for the next physics step only (the solver clears forces after
  // each step), in the solver's units: newton metres.
  void AddTorque(float torque);

  // Angular drag: the angular velocity falls by the factor 1 / (1 + step * drag)
  // every step.
  float angularDamping() const { return settings_.angularDamping; }
  void SetAngularDamping(float drag);
  float linearDamping() const { return settings_.linearDamping; }
  void SetLinearDamping(float drag);
  float gravityScale() const { return settings_.gravityScale; }
  void SetGravityScale(float scale);

  void SetCircleCollider(float radius, float density);
  float mass() const;
  void SetMass(float kilograms);
  // Rotational inertia about the body's centre, kilogram square metres.
  float inertia() const;
  void SetInertia(float inertia);

  // A body at rest for a while falls asleep (its velocity becomes exactly 0)
  // and wakes when pushed or given a velocity.
  bool isSleeping() const;
  void Sleep();
  void WakeUp();
  bool sleepingAllowed() const { return settings_.allowSleep; }
  void SetSleepingAllowed(bool allowed);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Called by the world around each step.
  void BeforeStep();
  void AfterStep();
  // The world is going away: forget the body without touching it.
  void DetachFromWorld();
  b2Body* body() const { return body_; }

 private:
  struct Settings {
    float angularDamping = 0.05f;
    float linearDamping = 0;
    float gravityScale = 0;
    float radius = 50;
    float density = 1;
    float mass = -1;     // < 0: from the collider
    float inertia = -1;  // < 0: from the collider
    bool allowSleep = true;
    // Motion kept while there is no live body.
    float angle = 0;           // radians
    float angularVelocity = 0;  // radians per second
    Vec2 velocity{};           // metres per second
  };

  void CreateBody();
  void ApplyMass();
  void PushNodeTransform();
  float UnitsPerMeter() const;

  Settings settings_;
  PhysicsWorld* world_ = nullptr;
  b2Body* body_ = nullptr;
  // What the body last wrote to the node, to notice writes made by others.
  float writtenRotation_ = 0;
  Vec2 writtenPosition_{};
  Vec2 stepStart_{};  // body position in metres when the step began
  // The angle as last set in degrees and the radians it became, so that reading
  // back a set angle gives exactly what was set.
  float setDegrees_ = 0;
  float setRadians_ = 0;
};

}  // namespace qe
