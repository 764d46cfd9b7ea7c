/*
 * Builds one table that pairs clip names with functions that synthesise them, then renders entries
 * on demand. Building the table makes no sound: the work happens when Render calls a clip's make
 * function. Render then levels the result with the loudness target and window for the clip's kind.
 */
#include "ClipCatalogue.h"

#include "Composer.h"
#include "Loudness.h"
#include "MusicRenderer.h"
#include "SongBook.h"
#include "SoundEffects.h"

const std::vector<ClipCatalogue::Clip>& ClipCatalogue::All() {
  // Built on the first call and then kept, so the returned reference stays good until the program
  // exits.
  static const std::vector<Clip> clips = Build();
  return clips;
}

std::vector<ClipCatalogue::Clip> ClipCatalogue::Build() {
  using S = SoundEffects;
  const Kind E = Kind::Effect;
  std::vector<Clip> clips = {
      {"button", E, S::Button},
      {"popup", E, S::Popup},
      {"coinReward", E, S::CoinReward},
      {"stageUnlocked", E, S::StageUnlocked},
      {"transactionFail", E, S::TransactionFail},
      {"emojiPick", E, S::EmojiPick},
      {"emojiUnpick", E, S::EmojiUnpick},
      {"hint1", E, S::Hint},
      {"hintSolve", E, S::HintSolve},
      {"wrongAnswer", E, S::WrongAnswer},
      {"rightAnswer", E, S::RightAnswer},
      {"questionAppear", E, S::QuestionAppear},
      {"result1", E, [] { return S::Result(1); }},
      {"result2", E, [] { return S::Result(2); }},
      {"result3", E, [] { return S::Result(3); }},
      {"result4", E, [] { return S::Result(0); }},
      {"wheelTick", E, S::WheelTick},
      {"matchStart", E, S::MatchStart},
      {"networkInterrupt", E, S::NetworkInterrupt},
      {"resultScreen", E, S::ResultScreen},
      {"countdown", E, S::Countdown},
  };
  for (const auto& style : SongBook::All()) {
    // The style is captured by copy because the stored function runs after the loop variable is
    // gone.
    clips.push_back({style.name, Kind::Music, [style] {
                       return MusicRenderer::Render(style, Composer::Compose(style),
                                                    SoundEffects::kSampleRate);
                     }});
  }
  return clips;
}

AudioBuffer ClipCatalogue::Render(const Clip& clip) {
  AudioBuffer buffer = clip.make();
  if (clip.kind == Kind::Music)
    Loudness::Normalise(buffer, kMusicRms, kMusicWindow, kCeiling);
  else {
    // The fade comes before levelling, so the gain is measured on the sound as it will be heard.
    buffer.FadeOut(0.01);
    Loudness::Normalise(buffer, kEffectRms, kEffectWindow, kCeiling);
  }
  return buffer;
}
