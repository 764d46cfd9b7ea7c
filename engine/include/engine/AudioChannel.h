#pragma once
// One playback channel: a clip, a loop flag and a volume, on a channel of the
// installed sound device that it keeps for its lifetime. The device hears the
// channel's volume times the listener's.
//
// Fades are linear and run on unscaled time in Update, like the sound itself.
// A channel stops when its node becomes inactive or it is destroyed.
#include "engine/AudioClip.h"
#include "engine/Component.h"

namespace qe {

class AudioChannel : public Cloneable<AudioChannel> {
 public:
  AudioChannel();
  // A copy takes the clip and settings, not the playback.
  AudioChannel(const AudioChannel& o);
  ~AudioChannel() override;

  AudioClip clip;
  bool loop = false;

  // Sets the volume at once (0..1), ending any fade.
  float volume() const { return volume_; }
  void SetVolume(float volume);
  // From the current volume to target over seconds; 0 seconds sets it at once.
  void FadeTo(float target, double seconds);
  // Fades to silence, stops, and puts the volume back for the next Play.
  void FadeOutAndStop(double seconds);
  bool isFading() const { return fading_; }

  // Starts the clip from its beginning (an empty clip stops the channel).
  void Play();
  void Stop();
  void Pause();
  void UnPause();
  // Sounding now, or held only by the listener's pause of all.
  bool isPlaying() const;
  bool isPaused() const { return paused_ && Sounding(); }
  // Seconds into the clip (within the current pass of a loop); 0 when stopped.
  double time() const;

  // Re-sends volume and pause to the device (the listener calls it).
  void Refresh();

  void Update() override;
  void OnDisable() override;

 private:
  bool OnDevice() const;
  bool Sounding() const;
  void EndFade();

  float volume_ = 1;
  bool paused_ = false;
  int channel_ = -1;
  long generation_ = 0;  // the device generation channel_ belongs to
  bool fading_ = false;
  bool stopAfterFade_ = false;
  float fadeFrom_ = 1, fadeTo_ = 1, restoreVolume_ = 1;
  double fadeSeconds_ = 0, fadeElapsed_ = 0;
};

}  // namespace qe
