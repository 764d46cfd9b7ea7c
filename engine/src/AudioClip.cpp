/*
 * Loads sound files and gives the device handle to play them by. FromFile takes the length from
 * the file's header where it can and opens the clip on the current device; if either fails the
 * result is an empty clip. Copies of a clip share one Data, and the last one to go closes the
 * handle. A handle is valid for one device generation, so Open loads the file again after a device
 * change.
 */
#include "engine/AudioClip.h"

#include <fstream>

#include "OggLength.h"
#include "WavHeader.h"
#include "engine/AudioDevice.h"
#include "engine/Log.h"
#include "engine/Resources.h"

namespace qe {

struct AudioClip::Data {
  std::string name;
  std::filesystem::path file;
  // Below 0 when the header gave no length; length() then asks the device.
  double headerSeconds = -1;
  int handle = 0;
  long generation = 0;  // the device generation the handle belongs to

  ~Data() {
    AudioDevice* device = AudioDevice::Installed();
    // A handle of an earlier generation means nothing to the present device and must not be closed
    // there.
    if (handle && device && generation == AudioDevice::generation()) device->CloseClip(handle);
  }
};

namespace {

// Always returns false, so that a caller can report and fail in one statement. The log is used
// only when the caller gave no string for the message.
bool Fail(const std::string& message, std::string* error) {
  if (error)
    *error = message;
  else
    LogError("Sound " + message);
  return false;
}

// The header length of a RIFF or Ogg Vorbis file; -1 for other encodings. False
// when the file is RIFF (or claims to be WAV) but its header is broken.
bool HeaderSeconds(const std::filesystem::path& file, const std::string& name, double& seconds,
                   std::string* error) {
  seconds = -1;
  std::ifstream in(file, std::ios::binary);
  if (!in) return Fail(name + ": cannot read " + file.string(), error);
  std::error_code ec;
  uint64_t bytes = std::filesystem::file_size(file, ec);
  if (LooksLikeOgg(in)) {
    if (std::optional<double> s = ec ? std::nullopt : OggVorbisSeconds(in, bytes)) seconds = *s;
    return true;  // another Ogg codec: the device measures it
  }
  // A file named as WAV but without a RIFF start goes on to ReadWavHeader, to be reported as
  // broken instead of being left to the device.
  bool wavName = file.extension() == ".wav" || file.extension() == ".WAV";
  if (!LooksLikeRiff(in) && !wavName) return true;
  std::string why;
  std::optional<WavHeader> h = ReadWavHeader(in, ec ? 0 : bytes, &why);
  if (!h) return Fail(name + ": broken WAV file: " + why, error);
  seconds = h->seconds;
  return true;
}

}  // namespace

AudioClip AudioClip::Load(const Resources& resources, std::string_view path, std::string* error) {
  std::optional<std::filesystem::path> file = resources.Find(path);
  if (!file) {
    Fail(std::string(path) + ": not found under " + resources.Root().string(), error);
    return {};
  }
  return FromFile(*file, std::string(path), error);
}

AudioClip AudioClip::FromFile(const std::filesystem::path& file, std::string name, std::string* error) {
  auto data = std::make_shared<Data>();
  data->name = std::move(name);
  data->file = file;
  if (!HeaderSeconds(file, data->name, data->headerSeconds, error)) return {};
  AudioClip clip;
  clip.data_ = std::move(data);
  std::string why;
  // Opened at once, so that a file the device cannot load fails here and not at the first Play.
  if (!clip.Open(&why)) {
    Fail(clip.name() + ": " + why, error);
    return {};
  }
  return clip;
}

const std::string& AudioClip::name() const {
  static const std::string none;
  return data_ ? data_->name : none;
}

int AudioClip::Open(std::string* why) const {
  if (!data_) return 0;
  long now = AudioDevice::generation();
  // Data starts at generation 0 and the device count at 1, so the first call does open the file. A
  // failure is remembered as handle 0 and not tried again until the device changes.
  if (data_->generation == now) return data_->handle;
  data_->generation = now;
  AudioDevice& device = AudioDevice::Current();
  std::string reason;
  data_->handle = device.OpenClip(data_->file, data_->headerSeconds, &reason);
  if (!data_->handle && why) *why = "the " + std::string(device.name()) + " sound device cannot load it: " + reason;
  return data_->handle;
}

int AudioClip::DeviceHandle() const {
  std::string why;
  int handle = Open(&why);
  // Open gives a reason only when it has just tried, so a clip that cannot be loaded is logged
  // once per device and not at every Play.
  if (!handle && !why.empty()) LogError("Sound " + name() + ": " + why);
  return handle;
}

double AudioClip::length() const {
  if (!data_) return 0;
  // A header length of 0 is a known length and is returned as it is.
  if (data_->headerSeconds >= 0) return data_->headerSeconds;
  int handle = DeviceHandle();
  double seconds = handle ? AudioDevice::Current().ClipSeconds(handle) : -1;
  // An unknown or negative length from the device becomes 0, which AudioChannel::time takes as no
  // length.
  return seconds > 0 ? seconds : 0;
}

}  // namespace qe
