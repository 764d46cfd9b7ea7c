#include "shell/SoundManager.h"

#include "engine/AudioChannel.h"
#include "engine/AudioListener.h"
#include "engine/Node.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "progress/Global.h"

SoundManager* SoundManager::instance = nullptr;
std::function<bool()> SoundManager::isMultiplayer;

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

void SoundManager::Awake() {
  instance = this;
  for (int i = 0; i < 8; ++i) {
    qe::Node* n = node()->AddChild("channel" + std::to_string(i));
    channels_[i] = n->AddComponent<qe::AudioChannel>();
  }
  qe::AudioListener::SetVolume(Global::sounds ? 1.f : 0.f);
}

void SoundManager::OnDestroy() {
  if (instance == this) instance = nullptr;
}

int SoundManager::PlayClip(const qe::AudioClip& c, bool loop) {
  for (int i = 1; i < 8; ++i) {
    qe::AudioChannel* ch = channels_[i];
    if (ch->isPlaying()) continue;
    ch->clip = c;
    ch->loop = loop;
    ch->SetVolume(1);
    ch->Play();
    return i;
  }
  return -1;  // all seven busy: the sound is dropped
}

void SoundManager::PlayChannel(const qe::AudioClip& c, int i, bool loop) {
  if (!Global::sounds) return;
  qe::AudioChannel* ch = channels_.at(i);
  ch->clip = c;
  ch->loop = loop;
  ch->Play();
  ch->SetVolume(1);
}

const qe::AudioClip& SoundManager::Pick(const std::vector<qe::AudioClip>& clips) {
  static const qe::AudioClip none;
  if (clips.empty()) return none;
  return clips[qe::Random::Shared().Range(0, int(clips.size()))];
}

void SoundManager::PlayMenuMusic() { PlayChannel(Pick(menuMusicClip), 0, true); }

void SoundManager::PlayGameMusic() {
  int stage = Global::stageNumber;
  int group = stage % 3;
  if (isMultiplayer && isMultiplayer()) {
    PlayChannel(multiplayerBg, 0, true);
    group = 4;
  }
  if (stage == 11) PlayChannel(Pick(HalloweenMusicClips), 0, true);
  else if (group == 0) PlayChannel(Pick(gameMusicClips), 0, true);
  else if (group == 1) PlayChannel(Pick(stage2MusicClips), 0, true);
  else if (group == 2) PlayChannel(Pick(stage3MusicClips), 0, true);
}

void SoundManager::StopChannel(int i) { channels_.at(i)->Stop(); }

void SoundManager::StopClip(const qe::AudioClip& c) {
  for (auto* ch : channels_)
    if (ch->isPlaying() && ch->clip.name() == c.name()) ch->Stop();
}

void SoundManager::SetVolume(int i, float newVol, float time) {
  if (time <= 0) channels_.at(i)->SetVolume(newVol);
  else channels_.at(i)->FadeTo(newVol, time);
}
