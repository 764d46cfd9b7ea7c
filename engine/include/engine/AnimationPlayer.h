#pragma once
// Plays animation clips on its node through a small state machine.
//
// States name a clip and a speed. Adding a clip adds a state of the same name
// when there is none, so a player with plain clips can Play(clipName). The
// default state (the first added unless set) is entered whenever the player
// becomes enabled (at its first Update when it had no states yet), unless Play
// chose a state while it was disabled. Entering a
// state, by Play or a transition, starts its clip at time 0 and applies that pose
// at once.
//
// Each Update advances the current state on game time (or unscaled time), fires
// the events passed, applies the pose, then takes at most one transition: those
// from any state first, then those from the current state, in the order added.
// A transition fires when all its conditions hold and, with an exit time, once
// the state's normalized time has reached it; the triggers it tested are then
// consumed. A transition with neither conditions nor exit time waits for the
// clip's end (exit time 1). Transitions are instant.
//
// Parameters are integers, bools and triggers by name; an unknown one reads as
// 0 / false. They survive disabling.
#include <deque>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/AnimationClip.h"
#include "engine/Component.h"

namespace qe {

struct AnimationCondition {
  enum class Mode { Equals, NotEquals, Greater, Less, True, False, Trigger };
  std::string parameter;
  Mode mode = Mode::True;
  int value = 0;
};

struct AnimationTransition {
  std::string from;  // empty: from any state
  std::string to;
  std::vector<AnimationCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 1;  // normalized: 1 is the end of the first pass
  // Lets a transition from any state re-enter the state it leads to.
  bool canTransitionToSelf = false;

  AnimationTransition& When(std::string parameter, AnimationCondition::Mode mode, int value = 0) {
    conditions.push_back({std::move(parameter), mode, value});
    return *this;
  }
  AnimationTransition& WhenTrue(std::string p) { return When(std::move(p), AnimationCondition::Mode::True); }
  AnimationTransition& WhenFalse(std::string p) { return When(std::move(p), AnimationCondition::Mode::False); }
  AnimationTransition& WhenTrigger(std::string p) { return When(std::move(p), AnimationCondition::Mode::Trigger); }
  AnimationTransition& WhenEquals(std::string p, int v) { return When(std::move(p), AnimationCondition::Mode::Equals, v); }
  AnimationTransition& AtExitTime(float normalized = 1) {
    hasExitTime = true;
    exitTime = normalized;
    return *this;
  }
  AnimationTransition& ToSelf(bool allowed = true) {
    canTransitionToSelf = allowed;
    return *this;
  }
};

class AnimationPlayer : public Cloneable<AnimationPlayer> {
 public:
  AnimationPlayer() = default;
  // A copy has the clips, states, transitions and parameters, and starts over.
  AnimationPlayer(const AnimationPlayer& o);

  bool useUnscaledTime = false;

  // ---- set-up
  void AddClip(AnimationClip clip);
  const AnimationClip* FindClip(std::string_view name) const;
  // clipName may be empty: a state that shows nothing and ends at once.
  void AddState(std::string name, std::string clipName, float speed = 1);
  bool HasState(std::string_view name) const { return StateIndex(name) >= 0; }
  void SetDefaultState(std::string name) { defaultState_ = std::move(name); }
  AnimationTransition& AddTransition(std::string from, std::string to);
  AnimationTransition& AddAnyStateTransition(std::string to);

  // ---- playback
  // Enters the state at time 0. An unknown name is logged and changes nothing.
  void Play(std::string_view state);
  // Restarts the current state (the default one when there is none).
  void Play();
  // Holds the current pose: no time passes and no transition fires until Play
  // or the next enabling.
  void Stop();
  // The current state is `state` and its clip is still running (loops always are).
  bool IsPlaying(std::string_view state) const;
  bool isPlaying() const;
  bool isInTransition() const { return false; }
  const std::string& currentStateName() const;
  // Seconds into the current state (scaled by its speed), and that divided by
  // the clip length: 2.5 is halfway through the third pass of a loop.
  float time() const { return time_; }
  float normalizedTime() const;

  // ---- parameters
  void SetInteger(const std::string& name, int value) { SetParam(name, Kind::Int, value); }
  void SetBool(const std::string& name, bool value) { SetParam(name, Kind::Bool, value ? 1 : 0); }
  void SetTrigger(const std::string& name) { SetParam(name, Kind::Trigger, 1); }
  void ResetTrigger(const std::string& name) { SetParam(name, Kind::Trigger, 0); }
  int GetInteger(std::string_view name) const { return ParamValue(name); }
  bool GetBool(std::string_view name) const { return ParamValue(name) != 0; }

  // What Update does with the frame's time; for callers that drive time themselves.
  void Advance(float seconds);

  void OnEnable() override;
  void Update() override;

 private:
  enum class Kind { Int, Bool, Trigger };
  struct Param {
    Kind kind = Kind::Int;
    int value = 0;
  };
  struct State {
    std::string name;
    std::string clip;
    float speed = 1;
  };

  int StateIndex(std::string_view name) const;
  int DefaultStateIndex() const;
  const AnimationClip* CurrentClip() const;
  float ClipLength() const;
  void Enter(int state);
  void FireEvents(float from, float to);
  bool FireEventsOfPass(const AnimationClip& clip, float from, float to, float offset);
  void ApplyPose();
  void TryTransition();
  bool Passes(const AnimationTransition& t) const;
  bool Holds(const AnimationCondition& c) const;
  void SetParam(const std::string& name, Kind kind, int value);
  int ParamValue(std::string_view name) const;

  std::map<std::string, AnimationClip, std::less<>> clips_;
  std::vector<State> states_;
  std::deque<AnimationTransition> transitions_;
  std::string defaultState_;
  std::map<std::string, Param, std::less<>> params_;

  int state_ = -1;
  float time_ = 0;
  bool running_ = false;
  bool playChosenWhileDisabled_ = false;
  bool needsDefault_ = false;  // enabled before any state existed
  long entries_ = 0;           // counts state entries, to notice one made by an event
  std::set<std::string> warnedPaths_;
  // The current state's clip, found by name once per state (AddClip and AddState
  // forget it). A copy starts without it: it points into this player's clips.
  struct CurrentClipMemo {
    int state = -2;
    const AnimationClip* clip = nullptr;
    CurrentClipMemo() = default;
    CurrentClipMemo(const CurrentClipMemo&) {}
    CurrentClipMemo& operator=(const CurrentClipMemo&) {
      Forget();
      return *this;
    }
    void Forget() {
      state = -2;
      clip = nullptr;
    }
  };
  mutable CurrentClipMemo current_;
};

}  // namespace qe
