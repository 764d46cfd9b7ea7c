#pragma once
// The listener: one master volume that every channel's volume is multiplied by,
// and a pause of all sound (used around a full-screen ad). Channels paused on
// their own stay paused when the pause of all ends.
#include <vector>

namespace qe {

class AudioChannel;

class AudioListener {
 public:
  static float volume();
  static void SetVolume(float volume);  // clamped to 0..1
  static bool paused();
  static void SetPause(bool paused);

  // Every AudioChannel registers while it exists, so changes reach it at once.
  static void Register(AudioChannel* channel);
  static void Unregister(AudioChannel* channel);

 private:
  static std::vector<AudioChannel*>& Channels();
  static void RefreshAll();
};

}  // namespace qe
