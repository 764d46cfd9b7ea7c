#pragma once
// A sound loaded from the resources ("Sounds/button" is Sounds/button.wav or
// .ogg). Copies share one loaded clip and compare equal. The length of a WAV or
// Ogg Vorbis file comes from its headers, so silent playback keeps true time;
// for other encodings it is what the sound device measures (0 when it cannot
// tell).
// An empty clip plays nothing.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace qe {

class Resources;

class AudioClip {
 public:
  AudioClip() = default;

  // On failure: an empty clip, and the reason (naming the path) in *error, or
  // in the log when error is null.
  static AudioClip Load(const Resources& resources, std::string_view path, std::string* error = nullptr);
  static AudioClip FromFile(const std::filesystem::path& file, std::string name,
                            std::string* error = nullptr);

  bool valid() const { return bool(data_); }
  explicit operator bool() const { return valid(); }
  const std::string& name() const;
  double length() const;
  bool operator==(const AudioClip& o) const { return data_ == o.data_; }

  // The clip's handle on the installed device, loading it there first when the
  // device changed; 0 for an empty clip or one the device cannot load.
  int DeviceHandle() const;

 private:
  struct Data;
  // Loads onto the installed device if needed; on failure 0, and the reason in
  // *why the first time only.
  int Open(std::string* why) const;
  std::shared_ptr<Data> data_;
};

}  // namespace qe
