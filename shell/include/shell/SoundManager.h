#pragma once
// Music and sound effects on eight playback channels: channel 0 carries the
// music, 1 to 7 the effects (each effect takes the first idle one). Channel
// volumes fade linearly; a channel faded to silence stops. The listener volume
// follows the player's sound setting.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/AudioClip.h"
#include "engine/Component.h"

namespace qe {
class AudioChannel;
class Node;
class Resources;
}  // namespace qe

class SoundManager : public qe::Component {
 public:
  static constexpr int kChannels = 8;
  static constexpr int kMusicChannel = 0;

  static SoundManager* instance;
  static qe::Node* sGameObj;  // the object that carries the channels

  // Index 0 music, 1 to 7 effects; created at wake, on this object.
  std::array<qe::AudioChannel*, kChannels> sources{};
  // The fade of each channel: start and target volume, start time and length.
  std::array<float, kChannels> oldVolume{}, newVolume{}, transitionStart{}, transitionTime{};
  qe::Node* cam = nullptr;  // the object tagged "MainCamera", when there is one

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
  void Update() override;
  void OnDestroy() override;
  // After a new scene has loaded: find the camera again, end the one-shot effects.
  void OnSceneLoaded();

  // Plays on the first idle effect channel at full volume; that channel's index,
  // or -1 when all seven are busy (the sound is dropped).
  int PlayClip(const qe::AudioClip& c, bool loop = false);
  void PlayButtonSound() { PlayClip(buttonClip, false); }
  // Puts c on a channel and starts it at full volume, when sound is on.
  void PlayChannel(const qe::AudioClip& c, int index, bool loop);
  void PlayMenuMusic();
  void PlayGameMusic();
  void StopMusic() { StopChannel(kMusicChannel); }
  void StopChannel(int i);
  void StopClip(const qe::AudioClip& c);

  // At once: volume, fade start and target all newVol.
  void SetVolume(int i, float newVol);
  // From the channel's current volume to newVol over `time` seconds, from now.
  void SetVolume(int i, float newVol, float time);
  void SetVolume(const qe::AudioClip& c, float newVol);
  void SetVolume(const qe::AudioClip& c, float newVol, float time);

  qe::AudioChannel* channel(int i) const { return sources.at(i); }

 private:
  const qe::AudioClip& Pick(const std::vector<qe::AudioClip>& clips);
  float Now() const;
  void FollowCamera();
  void RunFade(int i, float now);
  void StartOn(int i, const qe::AudioClip& c, bool loop);
};
