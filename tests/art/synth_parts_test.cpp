/*
 * Checks three building blocks of the synthesiser on their own, with inputs small enough to work
 * out by hand: a note's level over time, mixing into a looped or plain buffer, and the notes of a
 * minor scale. The tests share no state and touch no files.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "AudioBuffer.h"
#include "Envelope.h"
#include "Scale.h"

namespace {

TEST(Envelope, ReleasesSmoothlyFromWhereverTheNoteWasLetGo) {
  struct Case {
    const char* what;
    double held;
  } cases[] = {{"let go during the attack", 0.005},
               {"let go during the decay", 0.05},
               {"let go while sustaining", 1.0}};
  const Envelope env(0.01, 0.2, 0.5, 0.1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Samples just before and just after the release; a release starting from a fixed level would
    // show as a jump.
    EXPECT_NEAR(env.At(c.held - 1e-6, c.held), env.At(c.held + 1e-6, c.held), 1e-3);
    EXPECT_EQ(env.At(c.held + 0.1, c.held), 0.0);
    EXPECT_GE(env.At(c.held + 0.05, c.held), 0.0);
  }
  EXPECT_EQ(env.At(-0.1, 1.0), 0.0);
}

TEST(AudioBuffer, LoopedBufferWrapsWhatRunsPastItsEnd) {
  AudioBuffer looped(4, 100, true), plain(4, 100, false);
  const std::vector<float> note = {1, 2, 3};
  // The note starts on the last of four frames, so its 2 and 3 belong to frames 4 and 5: the loop
  // puts them at 0 and 1, the plain buffer drops them.
  looped.Mix(note, 3, 1.0);
  plain.Mix(note, 3, 1.0);
  EXPECT_FLOAT_EQ(looped.Left(3), 1.0f);
  EXPECT_FLOAT_EQ(looped.Left(0), 2.0f);
  EXPECT_FLOAT_EQ(looped.Left(1), 3.0f);
  EXPECT_FLOAT_EQ(plain.Left(3), 1.0f);
  EXPECT_FLOAT_EQ(plain.Left(0), 0.0f);
}

TEST(AudioBuffer, CentrePanKeepsTheLevelOnBothSides) {
  AudioBuffer b(1, 100);
  // A pan law that scales the centre by 0.707 would give 0.354 here.
  b.Mix({0.5f}, 0, 1.0, 0.0);
  EXPECT_NEAR(b.Left(0), 0.5f, 1e-6);
  EXPECT_NEAR(b.Right(0), 0.5f, 1e-6);
}

TEST(Scale, MinorDominantHasALeadingTone) {
  const Scale aMinor(57, true);
  // Degrees count from 0 and the results are semitones above the tonic. The natural seventh is 10;
  // the dominant chord raises it to 11.
  EXPECT_EQ(aMinor.Triad(4), (std::vector<int>{7, 11, 14}));  // E G# B
  EXPECT_EQ(aMinor.Triad(0), (std::vector<int>{0, 3, 7}));    // A C E
  EXPECT_EQ(aMinor.MidiOver(6, 4), 57 + 11);                  // G# over E major
  EXPECT_EQ(aMinor.MidiOver(6, 0), 57 + 10);                  // G elsewhere
  EXPECT_EQ(aMinor.Midi(-1), 57 - 2);
}

}  // namespace
