#pragma once
#include "AudioBuffer.h"
#include "Score.h"
#include "SongStyle.h"

// Plays a score with the style's instruments into a looped stereo buffer whose length
// is exactly the score's bars: every tail, echo and reverb rings over into the start.
class MusicRenderer {
 public:
  static AudioBuffer Render(const SongStyle& style, const Score& score, int sampleRate);
  // The same music played `repeats` times in a row into a plain buffer with room for
  // the last tail: what the loop must sound like when the game repeats it.
  static AudioBuffer RenderRepeated(const SongStyle& style, const Score& score, int sampleRate,
                                    int repeats);

 private:
  static AudioBuffer Mixdown(const SongStyle& style, const Score& score, AudioBuffer dry,
                             int repeats);
  static void RenderNotes(const SongStyle& style, const Score& score, AudioBuffer& dry,
                          AudioBuffer& leadBus, long offset);
  static void RenderDrums(const SongStyle& style, const Score& score, AudioBuffer& dry,
                          long offset);
};
