#pragma once
// A named clip of keyframe tracks. Each track animates one property of the
// player's node ("" path) or of a descendant reached by a path of child names
// ("Icon", "Frame/Glow"). Between keys a track is linear or holds the earlier
// key (stepped); before the first key it holds the first, after the last the
// last. The active flag is always stepped. Events call a function when playback
// passes their time; a looping clip's events lie in [0, length) and fire once
// per pass.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace qe {

class Node;

enum class AnimatedProperty { AnchoredPosition, Scale, Rotation, Active, Color };
enum class Interpolation { Linear, Step };

struct AnimationTrack {
  struct Key {
    float time = 0;
    std::array<float, 4> value{};
  };
  std::string path;
  AnimatedProperty property = AnimatedProperty::AnchoredPosition;
  Interpolation interpolation = Interpolation::Linear;
  std::vector<Key> keys;  // sorted by time

  std::array<float, 4> Sample(float time) const;
  // Writes the sampled value to the property of target.
  void Apply(Node& target, float time) const;
};

struct AnimationEvent {
  float time = 0;
  std::function<void()> fn;
};

class AnimationClip {
 public:
  AnimationClip() = default;
  AnimationClip(std::string name, float length, bool loop = false)
      : name_(std::move(name)), length_(length < 0 ? 0 : length), loop_(loop) {}

  const std::string& name() const { return name_; }
  float length() const { return length_; }
  bool loop() const { return loop_; }
  void SetLoop(bool loop) { loop_ = loop; }

  // Keys are (time, value) pairs in any order.
  AnimationClip& Position(std::string path, std::vector<std::pair<float, Vec2>> keys,
                          Interpolation i = Interpolation::Linear);
  AnimationClip& Scale(std::string path, std::vector<std::pair<float, Vec2>> keys,
                       Interpolation i = Interpolation::Linear);
  AnimationClip& Rotation(std::string path, std::vector<std::pair<float, float>> keys,
                          Interpolation i = Interpolation::Linear);
  AnimationClip& Active(std::string path, std::vector<std::pair<float, bool>> keys);
  // Through the colour access the UI installs on TweenManager.
  AnimationClip& Tint(std::string path, std::vector<std::pair<float, qe::Color>> keys,
                      Interpolation i = Interpolation::Linear);
  AnimationClip& Event(float time, std::function<void()> fn);

  const std::vector<AnimationTrack>& tracks() const { return tracks_; }
  const std::vector<AnimationEvent>& events() const { return events_; }

 private:
  AnimationClip& AddTrack(AnimationTrack track);

  std::string name_;
  float length_ = 0;
  bool loop_ = false;
  std::vector<AnimationTrack> tracks_;
  std::vector<AnimationEvent> events_;  // sorted by time
};

}  // namespace qe
