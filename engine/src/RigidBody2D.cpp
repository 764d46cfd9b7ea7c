/*
 * Ties a scene node to a Box2D dynamic body. The settings hold radians and metres while the public
 * methods speak degrees and scene units, so values are converted on the way in and out. Setters
 * store the value and also pass it to the body if there is one, so they work before Awake creates
 * it. The world then calls BeforeStep and AfterStep around each solver step to carry the node's
 * transform in and the simulated one out.
 */
#include "engine/RigidBody2D.h"

#include <algorithm>
#include <numbers>

#include <box2d/box2d.h>

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/PhysicsWorld.h"
#include "engine/Scene.h"

namespace qe {

namespace {
constexpr float kDegPerRad = float(180.0 / std::numbers::pi);
float ToRadians(float degrees) { return degrees / kDegPerRad; }
float ToDegrees(float radians) { return radians * kDegPerRad; }
}  // namespace

// Reads the source through its getters, so the copy takes its present motion and not the values
// last set. With 100 units per metre, a velocity of 200 units per second is stored as 2. The copy
// has no Box2D body until its own Awake.
RigidBody2D::RigidBody2D(const RigidBody2D& o) : Cloneable<RigidBody2D>(o), settings_(o.settings_) {
  settings_.angle = ToRadians(o.rotation());
  settings_.angularVelocity = ToRadians(o.angularVelocity());
  Vec2 v = o.velocity();
  float ppm = o.UnitsPerMeter();
  settings_.velocity = {v.x / ppm, v.y / ppm};
}

RigidBody2D::~RigidBody2D() {
  // OnDestroy and DetachFromWorld both clear world_, so the Box2D body is not destroyed a second
  // time here.
  if (!world_) return;
  if (body_) world_->solver()->DestroyBody(body_);
  world_->Unregister(this);
}

float RigidBody2D::UnitsPerMeter() const { return world_ ? world_->unitsPerMeter : 100.f; }

// ---- lifecycle -------------------------------------------------------------

void RigidBody2D::Awake() {
  // The nearest world at or above the node wins; otherwise the scene root's world is used, and
  // added if the root has none.
  world_ = node()->GetComponentInParent<PhysicsWorld>();
  if (!world_) {
    Scene* s = scene();
    if (!s) return;
    world_ = s->root()->GetComponent<PhysicsWorld>();
    if (!world_) world_ = s->root()->AddComponent<PhysicsWorld>();
  }
  world_->Register(this);
  CreateBody();
}

void RigidBody2D::OnEnable() {
  if (body_) body_->SetEnabled(true);
}

void RigidBody2D::OnDisable() {
  if (body_) body_->SetEnabled(false);
}

void RigidBody2D::OnDestroy() {
  if (!world_) return;
  if (body_) world_->solver()->DestroyBody(body_);
  body_ = nullptr;
  world_->Unregister(this);
  world_ = nullptr;
}

// Called by the world when it lets go of its bodies. Only the pointers are dropped, because the
// solver frees its bodies together with itself.
void RigidBody2D::DetachFromWorld() {
  body_ = nullptr;
  world_ = nullptr;
}

// Position and angle come from the node, while speeds and damping come from the settings. The
// written values are set to match the node, so the first BeforeStep sees no outside change.
void RigidBody2D::CreateBody() {
  float ppm = UnitsPerMeter();
  const RectTransform& r = node()->rect;
  b2BodyDef def;
  def.type = b2_dynamicBody;
  def.position.Set(r.anchoredPosition.x / ppm, r.anchoredPosition.y / ppm);
  def.angle = ToRadians(r.rotation);
  def.angularVelocity = settings_.angularVelocity;
  def.linearVelocity.Set(settings_.velocity.x, settings_.velocity.y);
  def.angularDamping = settings_.angularDamping;
  def.linearDamping = settings_.linearDamping;
  def.gravityScale = settings_.gravityScale;
  def.allowSleep = settings_.allowSleep;
  def.enabled = isActiveAndEnabled();
  body_ = world_->solver()->CreateBody(&def);
  setDegrees_ = r.rotation;
  setRadians_ = def.angle;
  writtenRotation_ = r.rotation;
  writtenPosition_ = r.anchoredPosition;
  // Needs body_ to be set, since the fixture is created on it; this call also applies the mass
  // settings.
  SetCircleCollider(settings_.radius, settings_.density);
}

// ---- stepping --------------------------------------------------------------

void RigidBody2D::BeforeStep() {
  if (!body_) return;
  PushNodeTransform();
  b2Vec2 p = body_->GetPosition();
  stepStart_ = {p.x, p.y};
}

// A node value that differs from the one last written here was changed from outside, and only then
// is the body moved. Rotation goes first, because the position call passes on the body's current
// angle.
void RigidBody2D::PushNodeTransform() {
  const RectTransform& r = node()->rect;
  if (r.rotation != writtenRotation_) SetRotation(r.rotation);
  if (r.anchoredPosition != writtenPosition_) {
    float ppm = UnitsPerMeter();
    body_->SetTransform(b2Vec2(r.anchoredPosition.x / ppm, r.anchoredPosition.y / ppm),
                        body_->GetAngle());
    writtenPosition_ = r.anchoredPosition;
  }
}

void RigidBody2D::AfterStep() {
  if (!body_ || !body_->IsEnabled()) return;
  RectTransform& r = node()->rect;
  // Recording the same value in writtenRotation_ keeps the next BeforeStep from taking the
  // solver's own result for an outside change.
  r.rotation = writtenRotation_ = rotation();
  // Only a body that really moved rewrites the position, so a still body never
  // adds conversion error to the layout.
  b2Vec2 p = body_->GetPosition();
  if (Vec2{p.x, p.y} == stepStart_) return;
  float ppm = UnitsPerMeter();
  r.anchoredPosition = writtenPosition_ = Vec2{p.x * ppm, p.y * ppm};
}

// ---- motion ----------------------------------------------------------------

float RigidBody2D::rotation() const {
  float radians = body_ ? body_->GetAngle() : settings_.angle;
  // Degrees turned to radians and back can differ in the last digits. While the body still has
  // exactly the angle that was set, the original degrees are returned, so a node set to 90 stays
  // at 90.
  return radians == setRadians_ ? setDegrees_ : ToDegrees(radians);
}

void RigidBody2D::SetRotation(float degrees) {
  setDegrees_ = degrees;
  setRadians_ = ToRadians(degrees);
  settings_.angle = setRadians_;
  if (body_) {
    body_->SetTransform(body_->GetPosition(), setRadians_);
    node()->rect.rotation = writtenRotation_ = degrees;
  } else if (node()) {
    // writtenRotation_ can wait here, as CreateBody fills it from the node.
    node()->rect.rotation = degrees;
  }
}

float RigidBody2D::angularVelocity() const {
  return ToDegrees(body_ ? body_->GetAngularVelocity() : settings_.angularVelocity);
}

void RigidBody2D::SetAngularVelocity(float degreesPerSecond) {
  settings_.angularVelocity = ToRadians(degreesPerSecond);
  if (body_) body_->SetAngularVelocity(settings_.angularVelocity);
}

Vec2 RigidBody2D::velocity() const {
  float ppm = UnitsPerMeter();
  if (!body_) return settings_.velocity * ppm;
  b2Vec2 v = body_->GetLinearVelocity();
  return {v.x * ppm, v.y * ppm};
}

void RigidBody2D::SetVelocity(Vec2 unitsPerSecond) {
  settings_.velocity = unitsPerSecond / UnitsPerMeter();
  if (body_) body_->SetLinearVelocity(b2Vec2(settings_.velocity.x, settings_.velocity.y));
}

// Torque has no stored setting to apply later, so without a body it is dropped with a warning. The
// true argument wakes a sleeping body.
void RigidBody2D::AddTorque(float torque) {
  if (!body_) {
    LogWarning("AddTorque on a body that is not in a scene yet: ignored");
    return;
  }
  body_->ApplyTorque(torque, true);
}

// ---- settings --------------------------------------------------------------

void RigidBody2D::SetAngularDamping(float drag) {
  settings_.angularDamping = std::max(0.f, drag);
  if (body_) body_->SetAngularDamping(settings_.angularDamping);
}

void RigidBody2D::SetLinearDamping(float drag) {
  settings_.linearDamping = std::max(0.f, drag);
  if (body_) body_->SetLinearDamping(settings_.linearDamping);
}

void RigidBody2D::SetGravityScale(float scale) {
  settings_.gravityScale = scale;
  if (body_) body_->SetGravityScale(scale);
}

void RigidBody2D::SetSleepingAllowed(bool allowed) {
  settings_.allowSleep = allowed;
  if (body_) body_->SetSleepingAllowed(allowed);
}

void RigidBody2D::SetCircleCollider(float radius, float density) {
  settings_.radius = radius;
  settings_.density = density;
  if (!body_) return;
  while (b2Fixture* f = body_->GetFixtureList()) body_->DestroyFixture(f);
  b2CircleShape circle;
  circle.m_radius = radius / UnitsPerMeter();
  body_->CreateFixture(&circle, density);
  // Must come last: changing fixtures makes Box2D compute the mass anew, which would undo a mass
  // or inertia set by hand.
  ApplyMass();
}

void RigidBody2D::SetMass(float kilograms) {
  settings_.mass = kilograms;
  ApplyMass();
}

void RigidBody2D::SetInertia(float inertia) {
  settings_.inertia = inertia;
  ApplyMass();
}

void RigidBody2D::ApplyMass() {
  if (!body_) return;
  // Starts again from the collider's own values, so repeated calls don't scale an earlier
  // override. A negative mass or inertia setting means "use the collider's". For example, with a
  // collider of mass 2 and inertia 4, a mass of 6 alone gives inertia 4 * 6 / 2 = 12.
  body_->ResetMassData();
  if (settings_.mass < 0 && settings_.inertia < 0) return;
  b2MassData data;
  body_->GetMassData(&data);
  if (settings_.mass >= 0) {
    // Keep the collider's inertia per unit of mass when only the mass is given.
    if (settings_.inertia < 0 && data.mass > 0) data.I *= settings_.mass / data.mass;
    data.mass = settings_.mass;
  }
  if (settings_.inertia >= 0) data.I = settings_.inertia;
  body_->SetMassData(&data);
}

float RigidBody2D::mass() const {
  if (body_) return body_->GetMass();
  // Without a body, an unset (negative) mass reads as 0.
  return std::max(0.f, settings_.mass);
}

float RigidBody2D::inertia() const {
  if (body_) return body_->GetInertia();
  return std::max(0.f, settings_.inertia);
}

bool RigidBody2D::isSleeping() const { return body_ && !body_->IsAwake(); }

void RigidBody2D::Sleep() {
  if (body_) body_->SetAwake(false);
}

void RigidBody2D::WakeUp() {
  if (body_) body_->SetAwake(true);
}

}  // namespace qe
