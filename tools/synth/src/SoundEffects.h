#pragma once
#include <vector>

#include "AudioBuffer.h"
#include "Instrument.h"

// The game's short sounds, each a little synthesis recipe. Buffers are mono content
// (left equals right), not yet normalised.
class SoundEffects {
 public:
  static constexpr int kSampleRate = 44100;

  static AudioBuffer Button();
  static AudioBuffer Popup();
  static AudioBuffer CoinReward();
  static AudioBuffer StageUnlocked();
  static AudioBuffer TransactionFail();
  static AudioBuffer EmojiPick();
  static AudioBuffer EmojiUnpick();
  static AudioBuffer Hint();
  static AudioBuffer HintSolve();
  static AudioBuffer WrongAnswer();
  static AudioBuffer RightAnswer();
  static AudioBuffer QuestionAppear();
  static AudioBuffer Result(int stars);  // 1..3; 0 is the "nothing won" sound
  static AudioBuffer WheelTick();
  static AudioBuffer MatchStart();
  static AudioBuffer NetworkInterrupt();
  static AudioBuffer ResultScreen();
  static AudioBuffer Countdown();

 private:
  struct Hit {
    double at;  // seconds
    int midi;
    double held;
    double velocity;
  };
  static AudioBuffer Empty(double seconds);
  static void Play(AudioBuffer& out, const Instrument& inst, const std::vector<Hit>& hits,
                   double gain);
  static std::vector<float> Whoosh(double seconds, double from, double to, unsigned seed);
  static AudioBuffer ZeroPrize();
};
