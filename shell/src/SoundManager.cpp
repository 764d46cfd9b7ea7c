/*
 * Plays the game's music and effects over a fixed set of channels that Awake adds to its node.
 * PlayClip looks for a free channel from 1 upwards, while the music goes to kMusicChannel through
 * PlayChannel and replaces what that channel held. Both start through StartOn, which resets the
 * volume. Timed SetVolume calls only record a fade, and Update moves the channels along it. Awake
 * must run before any playing or volume call, as these use the channels it creates.
 */
#include "shell/SoundManager.h"

#include <algorithm>
#include <cmath>

#include "engine/AudioChannel.h"
#include "engine/AudioListener.h"
#include "engine/Node.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "progress/Global.h"

SoundManager* SoundManager::instance = nullptr;
qe::Node* SoundManager::sGameObj = nullptr;
std::function<bool()> SoundManager::isMultiplayer;

namespace {
// Keeps RunFade from dividing by zero.
constexpr float kShortestFade = 0.00001f;  // also the length before any fade
constexpr int kHalloweenStage = 11;
}  // namespace

qe::AudioClip SoundManager::Clip(const qe::Resources& resources, const std::string& name) {
  return qe::AudioClip::Load(resources, "Sounds/" + name);
}

void SoundManager::LoadClips(const qe::Resources& r) {
  buttonClip = Clip(r, "button");
  popupClip = Clip(r, "popup");
  coinRewardClip = Clip(r, "coinReward");
  stageUnlockedClip = Clip(r, "stageUnlocked");
  transactionFailClip = Clip(r, "transactionFail");
  menuMusicClip = {Clip(r, "menuMusic1"), Clip(r, "menuMusic2")};
  gameMusicClips = {Clip(r, "gameMusic1"), Clip(r, "gameMusic2")};
  stage2MusicClips = {Clip(r, "stage2Music1"), Clip(r, "stage2Music2")};
  stage3MusicClips = {Clip(r, "stage3Music1"), Clip(r, "stage3Music2")};
  HalloweenMusicClips = {Clip(r, "halloweenMusic1"), Clip(r, "halloweenMusic2")};
  multiplayerBg = Clip(r, "multiplayerMusic");
}

// ---- lifecycle -------------------------------------------------------------------

void SoundManager::Awake() {
  instance = this;
  sGameObj = node();
  for (int i = 0; i < kChannels; ++i) {
    sources[i] = node()->AddComponent<qe::AudioChannel>();
    oldVolume[i] = newVolume[i] = 1;
    transitionStart[i] = 0;
    transitionTime[i] = kShortestFade;
  }
  FollowCamera();
  qe::AudioListener::SetVolume(Global::sounds ? 1.f : 0.f);
}

void SoundManager::OnDestroy() {
  // A newer manager may already have registered itself; its pointers are left alone.
  if (instance == this) instance = nullptr;
  if (sGameObj == node()) sGameObj = nullptr;
}

void SoundManager::OnSceneLoaded() {
  cam = nullptr;
  FollowCamera();
  // One-shot sounds end with the scene change; looping ones, such as the music, play on.
  for (qe::AudioChannel* ch : sources)
    if (ch && !ch->loop) ch->Stop();
}

void SoundManager::Update() {
  // A lost camera is not looked for again here; the node stays put until OnSceneLoaded.
  if (cam && cam->destroyed()) cam = nullptr;
  if (cam) node()->SetCanvasPosition(cam->CanvasPosition());
  float now = Now();
  for (int i = 0; i < kChannels; ++i) RunFade(i, now);
}

// Finds the camera once and stands where it stands, so the sound stays centred.
void SoundManager::FollowCamera() {
  if (!cam && scene()) {
    auto found = scene()->FindWithTag("MainCamera");
    if (!found.empty()) cam = found.front();
  }
  if (cam) node()->SetCanvasPosition(cam->CanvasPosition());
}

// Fades run on unscaled time like the sound itself, so a paused game (time scale
// 0) still finishes them.
float SoundManager::Now() const { return scene() ? float(scene()->clock().unscaledTime()) : 0.f; }

void SoundManager::RunFade(int i, float now) {
  qe::AudioChannel* ch = sources[i];
  // A fade from 1 to 0 over 2 seconds has progress 0.25 after half a second, giving 1 + (0 - 1) *
  // 0.25 = 0.75. Progress is held within 0 and 1, so the volume rests at its target once the time
  // is up.
  float progress = std::min(1.f, (now - transitionStart[i]) / transitionTime[i]);
  float volume = oldVolume[i] + (newVolume[i] - oldVolume[i]) * std::max(0.f, progress);
  if (std::abs(ch->volume() - std::clamp(volume, 0.f, 1.f)) > 1e-6f) ch->SetVolume(volume);
  // A channel faded to silence is stopped, which makes it free for PlayClip again.
  if (newVolume[i] <= 0 && volume <= 0 && ch->isPlaying()) ch->Stop();
}

// ---- playing ---------------------------------------------------------------------

// A channel starts at full volume with any earlier fade forgotten: a channel
// faded out to 0 and reused would otherwise be pulled back to 0 by its old fade.
void SoundManager::StartOn(int i, const qe::AudioClip& c, bool loop) {
  qe::AudioChannel* ch = sources.at(i);
  ch->clip = c;
  ch->loop = loop;
  SetVolume(i, 1);
  ch->Play();
}

// Returns the channel used, which a caller can pass to StopChannel or SetVolume. Global::sounds is
// not checked here, unlike in PlayChannel; with sound off it is the listener's volume of 0 that
// keeps the clip silent.
int SoundManager::PlayClip(const qe::AudioClip& c, bool loop) {
  for (int i = 1; i < kChannels; ++i) {
    if (sources[i]->isPlaying()) continue;
    StartOn(i, c, loop);
    return i;
  }
  return -1;  // all seven busy: the sound is dropped
}

void SoundManager::PlayChannel(const qe::AudioClip& c, int index, bool loop) {
  if (!Global::sounds) return;
  StartOn(index, c, loop);
}

const qe::AudioClip& SoundManager::Pick(const std::vector<qe::AudioClip>& clips) {
  // Static because the function returns a reference, which must outlive the call.
  static const qe::AudioClip none;
  if (clips.empty()) return none;
  // The index needs a Range that leaves out its upper bound.
  return clips[qe::Random::Shared().Range(0, int(clips.size()))];
}

void SoundManager::PlayMenuMusic() { PlayChannel(Pick(menuMusicClip), kMusicChannel, true); }

// The stage's music by its index modulo 3; a match has its own track, except in
// the SPOOKY! stage, whose music replaces it.
void SoundManager::PlayGameMusic() {
  int stage = Global::stageNumber;
  int group = stage % 3;
  if (isMultiplayer && isMultiplayer()) {
    PlayChannel(multiplayerBg, kMusicChannel, true);
    // 4 matches none of the groups below, so the match track stays; stage 11 is tested on its own
    // and still replaces it.
    group = 4;
  }
  if (stage == kHalloweenStage) PlayChannel(Pick(HalloweenMusicClips), kMusicChannel, true);
  else if (group == 0) PlayChannel(Pick(gameMusicClips), kMusicChannel, true);
  else if (group == 1) PlayChannel(Pick(stage2MusicClips), kMusicChannel, true);
  else if (group == 2) PlayChannel(Pick(stage3MusicClips), kMusicChannel, true);
}

void SoundManager::StopChannel(int i) { sources.at(i)->Stop(); }

void SoundManager::StopClip(const qe::AudioClip& c) {
  for (qe::AudioChannel* ch : sources)
    if (ch->isPlaying() && ch->clip == c) ch->Stop();
}

// ---- volume ----------------------------------------------------------------------

void SoundManager::SetVolume(int i, float newVol) {
  oldVolume.at(i) = newVolume.at(i) = newVol;
  transitionStart[i] = Now();
  transitionTime[i] = kShortestFade;
  sources[i]->SetVolume(newVol);
}

void SoundManager::SetVolume(int i, float newVol, float time) {
  // Starts from the channel's present volume, so a fade that interrupts another does not jump.
  oldVolume.at(i) = sources.at(i)->volume();
  newVolume[i] = newVol;
  transitionStart[i] = Now();
  transitionTime[i] = std::max(time, kShortestFade);
}

// Applies to each channel holding the clip, playing or not.
void SoundManager::SetVolume(const qe::AudioClip& c, float newVol) {
  for (int i = 0; i < kChannels; ++i)
    if (sources[i]->clip == c) SetVolume(i, newVol);
}

void SoundManager::SetVolume(const qe::AudioClip& c, float newVol, float time) {
  for (int i = 0; i < kChannels; ++i)
    if (sources[i]->clip == c) SetVolume(i, newVol, time);
}
