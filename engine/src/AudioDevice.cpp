/*
 * Holds the one current sound device and hands out its channel numbers. Current creates a silent
 * device when none is installed, while Installed may return null. Install raises the generation,
 * by which clips and channels notice that their handles belong to an earlier device.
 */
#include "engine/AudioDevice.h"

#include <algorithm>

#include "engine/SilentAudioDevice.h"

namespace qe {

namespace {
std::unique_ptr<AudioDevice>& Slot() {
  static std::unique_ptr<AudioDevice> device;
  return device;
}
long& Generation() {
  static long g = 1;
  return g;
}
}  // namespace

AudioDevice& AudioDevice::Current() {
  if (!Slot()) Slot() = std::make_unique<SilentAudioDevice>();
  return *Slot();
}

AudioDevice* AudioDevice::Installed() { return Slot().get(); }

void AudioDevice::Install(std::unique_ptr<AudioDevice> device) {
  // Raised before the old device is destroyed, so its handles already count as outdated by then.
  ++Generation();
  Slot() = std::move(device);
}

long AudioDevice::generation() { return Generation(); }

int AudioDevice::AcquireChannel() {
  auto free = std::find(taken_.begin(), taken_.end(), false);
  // The lowest free number; with channels 0 to 2 all taken the search ends at 3, which becomes a
  // new channel.
  int channel = int(free - taken_.begin());
  if (free == taken_.end()) {
    EnsureChannels(channel + 1);
    taken_.push_back(true);
  } else {
    *free = true;
  }
  return channel;
}

void AudioDevice::ReleaseChannel(int channel) {
  if (channel < 0 || channel >= int(taken_.size())) return;
  // The next owner must not inherit a playing sound.
  Stop(channel);
  taken_[channel] = false;
}

int AudioDevice::channelsInUse() const { return int(std::count(taken_.begin(), taken_.end(), true)); }

}  // namespace qe
