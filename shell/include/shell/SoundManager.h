#pragma once
// Music and sound effects on eight playback channels: channel 0 carries the
// music, 1 to 7 the effects (each effect takes the first idle one).
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/AudioClip.h"
#include "engine/Component.h"

namespace qe {
class AudioChannel;
class Resources;
}  // namespace qe

class SoundManager : public qe::Component {
 public:
  static SoundManager* instance;

  qe::AudioClip buttonClip, popupClip, coinRewardClip, stageUnlockedClip, transactionFailClip;
  std::vector<qe::AudioClip> menuMusicClip, gameMusicClips, stage2MusicClips, stage3MusicClips,
      HalloweenMusicClips;
  qe::AudioClip multiplayerBg;
  // Whether puzzle play is in a match (the game type "Multi").
  static std::function<bool()> isMultiplayer;

  // Loads every clip by its resource name ("Sounds/button").
  void LoadClips(const qe::Resources& resources);
  static qe::AudioClip Clip(const qe::Resources& resources, const std::string& name);

  void Awake() override;
  void OnDestroy() override;

  int PlayClip(const qe::AudioClip& c, bool loop = false);
  void PlayButtonSound() { PlayClip(buttonClip, false); }
  void PlayChannel(const qe::AudioClip& c, int channel, bool loop);
  void PlayMenuMusic();
  void PlayGameMusic();
  void StopMusic() { StopChannel(0); }
  void StopChannel(int i);
  void StopClip(const qe::AudioClip& c);
  void SetVolume(int i, float newVol, float time = 0);

  qe::AudioChannel* channel(int i) const { return channels_.at(i); }

 private:
  const qe::AudioClip& Pick(const std::vector<qe::AudioClip>& clips);
  std::array<qe::AudioChannel*, 8> channels_{};
};
