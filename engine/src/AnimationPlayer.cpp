/*
 * Runs a state machine over named animation clips. Each frame Update moves the playback time on,
 * fires the events the step crossed, poses the nodes named by the clip's tracks and then looks for
 * a transition. Play, OnEnable and TryTransition all start a state through Enter, which counts up
 * entries_. An event function may itself switch the state, so code that calls events compares that
 * count before and after. States name their clips, and the clip found is kept in current_ until
 * clips or states change.
 */
#include "engine/AnimationPlayer.h"

#include <cmath>

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Scene.h"

namespace qe {

// A copy takes the set-up and the parameter values, so a trigger still set is set in the copy too.
// The state, time and running flag are not taken over, and the copy enters its default state when
// enabled.
AnimationPlayer::AnimationPlayer(const AnimationPlayer& o)
    : Cloneable<AnimationPlayer>(o),
      useUnscaledTime(o.useUnscaledTime),
      clips_(o.clips_),
      states_(o.states_),
      transitions_(o.transitions_),
      defaultState_(o.defaultState_),
      params_(o.params_) {}

// ---- set-up ------------------------------------------------------------------

void AnimationPlayer::AddClip(AnimationClip clip) {
  // Copied out first because the clip is moved away on the next line.
  std::string name = clip.name();
  clips_.insert_or_assign(name, std::move(clip));
  // An earlier lookup may have kept null for this very name.
  current_.Forget();
  // Each clip is playable by its own name; a state that already has the name keeps its clip and
  // speed.
  if (StateIndex(name) < 0) AddState(name, name);
}

const AnimationClip* AnimationPlayer::FindClip(std::string_view name) const {
  auto it = clips_.find(name);
  return it == clips_.end() ? nullptr : &it->second;
}

void AnimationPlayer::AddState(std::string name, std::string clipName, float speed) {
  if (speed < 0) {
    // FireEvents ignores a step that does not increase the time, so playing backwards would pass
    // events silently.
    LogWarning("animation state '" + name + "': speed below 0 taken as 0");
    speed = 0;
  }
  // Replacing in place keeps the index, so state_ and the order that decides the fallback default
  // stay valid.
  if (int i = StateIndex(name); i >= 0)
    states_[i] = {std::move(name), std::move(clipName), speed};
  else
    states_.push_back({std::move(name), std::move(clipName), speed});
  current_.Forget();
}

// The result refers to an element of transitions_; finish filling it in before adding another, as
// push_back may move the elements.
AnimationTransition& AnimationPlayer::AddTransition(std::string from, std::string to) {
  transitions_.push_back({});
  transitions_.back().from = std::move(from);
  transitions_.back().to = std::move(to);
  return transitions_.back();
}

AnimationTransition& AnimationPlayer::AddAnyStateTransition(std::string to) {
  // An empty source name marks a transition that may leave any state; TryTransition tests for it.
  return AddTransition({}, std::move(to));
}

int AnimationPlayer::StateIndex(std::string_view name) const {
  for (size_t i = 0; i < states_.size(); ++i)
    if (states_[i].name == name) return int(i);
  return -1;
}

// Falls back to the first state when the default name is unset or unknown; -1 is left only when
// there are no states.
int AnimationPlayer::DefaultStateIndex() const {
  int i = StateIndex(defaultState_);
  return i >= 0 || states_.empty() ? i : 0;
}

const AnimationClip* AnimationPlayer::CurrentClip() const {
  if (state_ < 0) return nullptr;
  // Asked several times a frame: the lookup by name is kept for the state.
  if (current_.state != state_) {
    current_.state = state_;
    // A missing clip is kept as null too, so the search is not repeated until Forget.
    current_.clip = FindClip(states_[state_].clip);
  }
  return current_.clip;
}

float AnimationPlayer::ClipLength() const {
  const AnimationClip* c = CurrentClip();
  return c ? c->length() : 0;
}

// ---- playback ------------------------------------------------------------------

void AnimationPlayer::Play(std::string_view state) {
  int i = StateIndex(state);
  if (i < 0) {
    LogWarning("animation player on " + (node() ? node()->Path() : std::string("(detached)")) +
               ": no state '" + std::string(state) + "'");
    return;
  }
  // Enabling the player would otherwise replace this choice with the default state.
  if (!isActiveAndEnabled()) playChosenWhileDisabled_ = true;
  needsDefault_ = false;
  Enter(i);
}

// Restarts the current state from time 0, also after Stop, or enters the default when no state was
// entered yet.
void AnimationPlayer::Play() {
  int i = state_ >= 0 ? state_ : DefaultStateIndex();
  if (i >= 0) Play(states_[i].name);
}

// The state and its time are kept, so the nodes hold their pose and currentStateName still
// answers.
void AnimationPlayer::Stop() { running_ = false; }

bool AnimationPlayer::isPlaying() const {
  if (!running_ || state_ < 0) return false;
  const AnimationClip* c = CurrentClip();
  // A clip played once stops counting as playing at its end, yet running_ stays true so that
  // Advance goes on testing transitions.
  return c && c->length() > 0 && (c->loop() || time_ < c->length());
}

bool AnimationPlayer::IsPlaying(std::string_view state) const {
  return isPlaying() && states_[state_].name == state;
}

const std::string& AnimationPlayer::currentStateName() const {
  static const std::string none;
  return state_ < 0 ? none : states_[state_].name;
}

float AnimationPlayer::normalizedTime() const {
  float length = ClipLength();
  // Keeps growing in a loop: 5 s into a 2 s clip gives 2.5. A state without a clip or length
  // counts as finished.
  return length > 0 ? time_ / length : 1;
}

void AnimationPlayer::Enter(int state) {
  if (state < 0) return;
  state_ = state;
  time_ = 0;
  running_ = true;
  ++entries_;
  const AnimationClip* c = CurrentClip();
  if (!c && !states_[state].clip.empty())
    LogWarning("animation state '" + states_[state].name + "': no clip '" + states_[state].clip + "'");
  // Events at time 0 are fired here because FireEvents leaves out the start of its range. The
  // number tells whether one of them entered a state in turn.
  long entry = entries_;
  if (c)
    for (const AnimationEvent& e : c->events()) {
      // Counts on the events being in time order.
      if (e.time > 0) break;
      if (e.fn) e.fn();
      if (entries_ != entry) return;  // the event chose another state
    }
  ApplyPose();
}

void AnimationPlayer::OnEnable() {
  // The state chosen by Play has already been entered, so there is nothing to start.
  if (playChosenWhileDisabled_) {
    playChosenWhileDisabled_ = false;
    return;
  }
  // With no states yet, Enter gets -1 and does nothing; the first Update tries again.
  needsDefault_ = states_.empty();
  Enter(DefaultStateIndex());
}

void AnimationPlayer::Update() {
  Scene* s = scene();
  if (!s) return;
  if (needsDefault_) {
    // Enabled while still being set up: the default state starts now.
    needsDefault_ = false;
    Enter(DefaultStateIndex());
    // Lets parameters set during set-up take effect in this same frame; the time stays at 0 until
    // the next one.
    if (running_) TryTransition();
    return;
  }
  Advance(float(useUnscaledTime ? s->clock().unscaledDeltaTime() : s->clock().deltaTime()));
}

void AnimationPlayer::Advance(float seconds) {
  if (!running_ || state_ < 0) return;
  float before = time_;
  // Never wrapped for a loop, since FireEvents needs to see how many passes a step crossed.
  time_ += seconds * states_[state_].speed;
  long entry = entries_;
  FireEvents(before, time_);
  // An event has entered another state, which posed itself, or stopped the player; the rest of
  // this step belongs to the old state.
  if (entries_ != entry || !running_) return;
  ApplyPose();
  TryTransition();
}

// Events in (from, to] of playback time; a loop passes them once per pass.
void AnimationPlayer::FireEvents(float from, float to) {
  const AnimationClip* c = CurrentClip();
  if (!c || c->events().empty() || to <= from) return;
  float length = c->length();
  if (!c->loop() || length <= 0) {
    // Cutting the range at the length leaves it empty once the clip has ended.
    FireEventsOfPass(*c, from, std::min(to, length), 0);
    return;
  }
  // A step from 1.9 to 4.1 in a 2 s loop visits the passes starting at 0, 2 and 4, so an event at
  // time 0 fires twice, at 2 and at 4.
  for (float pass = std::floor(from / length); pass * length <= to; ++pass)
    if (!FireEventsOfPass(*c, from, to, pass * length)) return;
}

// False when an event changed the state or stopped the player.
bool AnimationPlayer::FireEventsOfPass(const AnimationClip& clip, float from, float to, float offset) {
  long entry = entries_;
  for (const AnimationEvent& e : clip.events()) {
    float at = offset + e.time;
    // With the start left out and the end included, an event right on the border of two steps
    // fires in the first one only.
    if (at <= from || at > to) continue;
    if (clip.loop() && e.time >= clip.length()) continue;  // a pass's end is the next one's 0
    if (e.fn) e.fn();
    if (entries_ != entry || !running_) return false;
  }
  return true;
}

void AnimationPlayer::ApplyPose() {
  const AnimationClip* c = CurrentClip();
  if (!c || !node()) return;
  float length = c->length();
  // At 5 s a 2 s loop shows its pose at 1 s, while a clip played once holds its last pose.
  float t = c->loop() && length > 0 ? std::fmod(time_, length) : std::min(time_, length);
  for (const AnimationTrack& track : c->tracks()) {
    Node* target = track.path.empty() ? node() : node()->Find(track.path);
    if (!target) {
      // insert reports true only the first time, so a missing node is logged once per path and not
      // every frame.
      if (warnedPaths_.insert(track.path).second)
        LogWarning("animation '" + c->name() + "' on " + node()->Path() + ": no node '" +
                   track.path + "'");
      continue;
    }
    track.Apply(*target, t);
  }
}

// ---- transitions ---------------------------------------------------------------

void AnimationPlayer::TryTransition() {
  const std::string& current = currentStateName();
  // Transitions from any state are tried before those of the current state, each group in the
  // order added, and the first that passes wins.
  for (bool anyState : {true, false}) {
    for (const AnimationTransition& t : transitions_) {
      if (t.from.empty() != anyState || (!anyState && t.from != current)) continue;
      // Without this, conditions that stay true would restart the target state every frame.
      if (anyState && t.to == current && !t.canTransitionToSelf) continue;
      if (!Passes(t)) continue;
      int target = StateIndex(t.to);
      // Skipped before any trigger is reset, so an unknown target does not use one up.
      if (target < 0) continue;
      // Only the transition taken uses up its triggers, and it does so before Enter, whose events
      // may set them again.
      for (const AnimationCondition& c : t.conditions)
        if (c.mode == AnimationCondition::Mode::Trigger) ResetTrigger(c.parameter);
      Enter(target);
      return;
    }
  }
}

bool AnimationPlayer::Passes(const AnimationTransition& t) const {
  // A transition with neither conditions nor an exit time waits for the end of the clip, a
  // normalized time of 1. With conditions alone it may fire at any moment.
  bool exitTime = t.hasExitTime || t.conditions.empty();
  if (exitTime && normalizedTime() < (t.hasExitTime ? t.exitTime : 1)) return false;
  for (const AnimationCondition& c : t.conditions)
    if (!Holds(c)) return false;
  return true;
}

// A parameter never set reads as 0, so False and "Less than 1" hold for it.
bool AnimationPlayer::Holds(const AnimationCondition& c) const {
  int v = ParamValue(c.parameter);
  using M = AnimationCondition::Mode;
  switch (c.mode) {
    case M::Equals: return v == c.value;
    case M::NotEquals: return v != c.value;
    case M::Greater: return v > c.value;
    case M::Less: return v < c.value;
    case M::True: return v != 0;
    case M::False: return v == 0;
    case M::Trigger: {
      auto it = params_.find(c.parameter);
      // A nonzero parameter of another kind does not count as a trigger.
      return it != params_.end() && it->second.kind == Kind::Trigger && it->second.value != 0;
    }
  }
  return false;
}

void AnimationPlayer::SetParam(const std::string& name, Kind kind, int value) {
  // The kind is replaced together with the value, so a name stands for one parameter at a time.
  params_[name] = {kind, value};
}

int AnimationPlayer::ParamValue(std::string_view name) const {
  auto it = params_.find(name);
  return it == params_.end() ? 0 : it->second.value;
}

}  // namespace qe
