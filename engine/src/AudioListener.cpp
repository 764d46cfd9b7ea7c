/*
 * Keeps the overall volume and pause state that AudioChannel combines with its own. Channels
 * register on construction and unregister on destruction, so a change here can be passed on to
 * each of them. The list does not own them.
 */
#include "engine/AudioListener.h"

#include <algorithm>

#include "engine/AudioChannel.h"

namespace qe {

namespace {
struct ListenerState {
  float volume = 1;
  bool paused = false;
};
ListenerState& State() {
  static ListenerState s;
  return s;
}
}  // namespace

std::vector<AudioChannel*>& AudioListener::Channels() {
  // Created on first use, so even a channel with static storage can register.
  static std::vector<AudioChannel*> channels;
  return channels;
}

float AudioListener::volume() { return State().volume; }

void AudioListener::SetVolume(float volume) {
  State().volume = std::clamp(volume, 0.f, 1.f);
  RefreshAll();
}

bool AudioListener::paused() { return State().paused; }

void AudioListener::SetPause(bool paused) {
  State().paused = paused;
  RefreshAll();
}

void AudioListener::Register(AudioChannel* channel) { Channels().push_back(channel); }

void AudioListener::Unregister(AudioChannel* channel) { std::erase(Channels(), channel); }

void AudioListener::RefreshAll() {
  // Refresh must not create or destroy a channel, as that would change the list under this loop.
  for (AudioChannel* c : Channels()) c->Refresh();
}

}  // namespace qe
