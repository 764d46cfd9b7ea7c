/*
 * Holds the fixed list of house ads and picks the next one on offer, going round the list.
 */
#include "shell/HouseAd.h"

const std::vector<HouseAd>& HouseAd::All() {
  static const std::vector<HouseAd> ads = {
      {"brain", "Try the Brain Teaser stage!", "100 puzzles that bend your mind", {0.42f, 0.2f, 0.7f, 1}, "stage:13"},
      {"trophy", "Race the world in the Global Challenge!", "Ten levels. 110 seconds. Four players.", {0.85f, 0.5f, 0.08f, 1}, "challenge"},
      {"ferris_wheel", "Spin the prize wheel for free coins!", "Two free spins every few hours", {0.1f, 0.55f, 0.75f, 1}, "wheel"},
      {"clapper_board", "Movie buff? Play Hollywood Movies!", "Name the film from its emojis", {0.75f, 0.15f, 0.25f, 1}, "stage:1"},
      {"jack_o_lantern", "Dare to play the Spooky! stage?", "Ghosts, bats and tricky treats", {0.9f, 0.4f, 0.05f, 1}, "stage:11"},
      {"wrapped_gift", "A free gift waits every 12 hours!", "Come back for your coins", {0.15f, 0.6f, 0.3f, 1}, "gift"},
  };
  return ads;
}

std::function<bool(const HouseAd&)> HouseAd::showable;

int HouseAd::NextShowable(int index) {
  const int n = static_cast<int>(All().size());
  for (int step = 1; step <= n; ++step) {
    // Adding n before the second remainder keeps a negative index in range. With six ads, -1 gives
    // 0 at the first step and 5 wraps to 0; the last step tries the starting ad itself.
    const int k = ((index + step) % n + n) % n;
    // With no filter set, each ad counts as showable.
    if (!showable || showable(All()[k])) return k;
  }
  return index;
}
