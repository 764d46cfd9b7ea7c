#pragma once
#include <functional>
#include <string>
#include <vector>

#include "AudioBuffer.h"

// Every clip the game loads ("Sounds/" + name), how to make it and how loud it is.
class ClipCatalogue {
 public:
  enum class Kind { Effect, Music };

  struct Clip {
    std::string name;
    Kind kind;
    std::function<AudioBuffer()> make;
  };

  static const std::vector<Clip>& All();
  // Renders and normalises a clip: ready to write.
  static AudioBuffer Render(const Clip& clip);
  // Mono for effects, stereo for music.
  static int Channels(const Clip& clip) { return clip.kind == Kind::Music ? 2 : 1; }

  // Loudness targets; effects sit above the music that plays under them.
  static constexpr double kEffectRms = 0.2;
  static constexpr double kMusicRms = 0.13;
  static constexpr double kCeiling = 0.89;  // -1 dBFS
  static constexpr double kEffectWindow = 0.05;
  static constexpr double kMusicWindow = 3.0;

 private:
  static std::vector<Clip> Build();
};
