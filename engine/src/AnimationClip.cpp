/*
 * Builds animation tracks from typed key lists and samples them onto a node. The typed builders
 * convert their values to four floats through MakeTrack, which lets one Sample serve positions,
 * angles, flags and colours alike; Apply then writes back the components its property uses. Sample
 * relies on keys being in time order.
 */
#include "engine/AnimationClip.h"

#include <algorithm>

#include "NodeColor.h"
#include "engine/Node.h"

namespace qe {

namespace {

template <class T, class ToArray>
AnimationTrack MakeTrack(std::string path, AnimatedProperty p, Interpolation i,
                         const std::vector<std::pair<float, T>>& keys, ToArray toArray) {
  AnimationTrack t{std::move(path), p, i, {}};
  for (const auto& [time, value] : keys) t.keys.push_back({time, toArray(value)});
  // Stable, so keys with equal times keep the order given and can form a jump: with 5 and then 8
  // both at time 1, Sample returns 8 at exactly 1.
  std::stable_sort(t.keys.begin(), t.keys.end(),
                   [](const auto& a, const auto& b) { return a.time < b.time; });
  return t;
}

std::array<float, 4> FromVec(Vec2 v) { return {v.x, v.y, 0, 0}; }
std::array<float, 4> FromFloat(float f) { return {f, 0, 0, 0}; }
std::array<float, 4> FromColor(Color c) { return {c.r, c.g, c.b, c.a}; }

}  // namespace

// Finds the first key later than time and blends from the one before it. Times outside the keys
// hold the first or last value, and no keys give zeros.
std::array<float, 4> AnimationTrack::Sample(float time) const {
  if (keys.empty()) return {};
  auto after = std::upper_bound(keys.begin(), keys.end(), time,
                                [](float t, const Key& k) { return t < k.time; });
  if (after == keys.begin()) return keys.front().value;
  if (after == keys.end()) return keys.back().value;
  const Key& a = *(after - 1);
  const Key& b = *after;
  if (interpolation == Interpolation::Step || property == AnimatedProperty::Active) return a.value;
  // The divisor is above zero, since a.time <= time < b.time here. Keys 10 at time 1 and 20 at
  // time 3 give t = 0.25 and a value of 12.5 at time 1.5.
  float t = (time - a.time) / (b.time - a.time);
  std::array<float, 4> out;
  for (int i = 0; i < 4; ++i) out[i] = Lerp(a.value[i], b.value[i], t);
  return out;
}

void AnimationTrack::Apply(Node& target, float time) const {
  // Without this, the zeros Sample returns for no keys would be written to the node, such as a
  // scale of 0.
  if (keys.empty()) return;
  std::array<float, 4> v = Sample(time);
  switch (property) {
    case AnimatedProperty::AnchoredPosition: target.rect.anchoredPosition = {v[0], v[1]}; break;
    case AnimatedProperty::Scale: target.rect.scale = {v[0], v[1]}; break;
    case AnimatedProperty::Rotation: target.rect.rotation = v[0]; break;
    case AnimatedProperty::Active: target.SetActive(v[0] != 0); break;
    case AnimatedProperty::Color: SetNodeColor(&target, {v[0], v[1], v[2], v[3]}); break;
  }
}

// Stores the track as it is, without sorting, so a track built by hand must already have its keys
// in time order.
AnimationClip& AnimationClip::AddTrack(AnimationTrack track) {
  tracks_.push_back(std::move(track));
  return *this;
}

AnimationClip& AnimationClip::Position(std::string path, std::vector<std::pair<float, Vec2>> keys,
                                       Interpolation i) {
  return AddTrack(MakeTrack(std::move(path), AnimatedProperty::AnchoredPosition, i, keys, FromVec));
}

AnimationClip& AnimationClip::Scale(std::string path, std::vector<std::pair<float, Vec2>> keys,
                                    Interpolation i) {
  return AddTrack(MakeTrack(std::move(path), AnimatedProperty::Scale, i, keys, FromVec));
}

AnimationClip& AnimationClip::Rotation(std::string path, std::vector<std::pair<float, float>> keys,
                                       Interpolation i) {
  return AddTrack(MakeTrack(std::move(path), AnimatedProperty::Rotation, i, keys, FromFloat));
}

// Flags travel as 1 and 0 and are stepped, so each holds until the next key; Apply turns any
// nonzero value back into true.
AnimationClip& AnimationClip::Active(std::string path, std::vector<std::pair<float, bool>> keys) {
  std::vector<std::pair<float, float>> numeric;
  for (const auto& [t, on] : keys) numeric.emplace_back(t, on ? 1.f : 0.f);
  return AddTrack(MakeTrack(std::move(path), AnimatedProperty::Active, Interpolation::Step,
                            numeric, FromFloat));
}

AnimationClip& AnimationClip::Tint(std::string path, std::vector<std::pair<float, qe::Color>> keys,
                                   Interpolation i) {
  return AddTrack(MakeTrack(std::move(path), AnimatedProperty::Color, i, keys, FromColor));
}

// Inserts in time order, after events with the same time, so those keep the order in which they
// were added.
AnimationClip& AnimationClip::Event(float time, std::function<void()> fn) {
  auto at = std::upper_bound(events_.begin(), events_.end(), time,
                             [](float t, const AnimationEvent& e) { return t < e.time; });
  events_.insert(at, {time, std::move(fn)});
  return *this;
}

}  // namespace qe
