/*
 * Computes everything from its arguments and touches no game state, so within one build the same
 * input gives the same result; even the level draw depends on its seed alone. Name lengths are
 * counted in UTF-8 characters, not bytes, through the small helpers at the top.
 */
#include "multiplayer/MatchRules.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <numeric>
#include <random>

namespace MatchRules {

namespace {
// UTF-8 continuation bytes start with the bits 10, so an é, stored as C3 A9, counts as one
// character.
bool Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
size_t Chars(std::string_view s) { return size_t(std::count_if(s.begin(), s.end(), [](char c) { return !Continuation(c); })); }
std::string_view FirstChars(std::string_view s, size_t n) {
  size_t i = 0;
  for (size_t count = 0; i < s.size() && count < n; ++count) {
    ++i;
    while (i < s.size() && Continuation(s[i])) ++i;
  }
  return s.substr(0, i);
}
bool BareNumber(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}
}  // namespace

std::string ShortName(std::string_view name) {
  if (Chars(name) <= 7) return std::string(name);
  std::string_view word = name.substr(0, name.find(' '));
  if (Chars(word) <= 7) return std::string(word);
  return std::string(FirstChars(word, 6)) + "...";
}

std::optional<int> AvatarNumber(std::string_view userId) {
  // Only a guest id carries an avatar; the digits of a social id are no picture.
  if (userId.size() <= 4 || userId.substr(0, 4) != "ING$") return std::nullopt;
  std::string_view rest = userId.substr(4);
  int n = 0;
  auto r = std::from_chars(rest.data(), rest.data() + rest.size(), n);
  // The pointer test rejects trailing text: ING$12a parses as 12 but stops before the a, and gives
  // none.
  if (r.ec != std::errc() || r.ptr != rest.data() + rest.size()) return std::nullopt;
  return n;
}

std::string WithGuestPrefix(const std::string& userId) {
  return BareNumber(userId) ? "ING$" + userId : userId;
}

std::array<int, 10> DrawLevels(uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::uniform_int_distribution<int> key(0, INT_MAX - 1);
  std::vector<std::pair<int, int>> keyed;  // key, level
  keyed.reserve(1000);
  for (int n = 1; n <= 1000; ++n) keyed.push_back({key(rng), n});
  std::stable_sort(keyed.begin(), keyed.end(), [](auto& a, auto& b) { return a.first < b.first; });
  std::array<int, 10> levels{};
  // Each level was entered once, so the ten are distinct even when keys repeat.
  for (int i = 0; i < 10; ++i) levels[i] = keyed[i].second;
  return levels;
}

std::string ClockText(int seconds) {
  if (seconds < 0) seconds = 0;
  std::string s = std::to_string(seconds % 60);
  return std::to_string(seconds / 60) + ":" + (s.size() < 2 ? "0" + s : s);
}

std::vector<int> Ranking(const std::vector<int>& solved, int localIndex) {
  std::vector<int> order(solved.size());
  std::iota(order.begin(), order.end(), 0);
  // The >= swaps equal counts as well: {3, 3} turns the order 0, 1 into 1, 0. With localIndex 0
  // the step below swaps it back to 0, 1; a localIndex of -1 skips that step.
  for (size_t i = 0; i + 1 < order.size(); ++i)
    for (size_t j = i + 1; j < order.size(); ++j)
      if (solved[order[j]] >= solved[order[i]]) std::swap(order[i], order[j]);
  if (!order.empty() && localIndex >= 0 && order.front() != localIndex &&
      solved[localIndex] == solved[order.front()]) {
    auto it = std::find(order.begin(), order.end(), localIndex);
    std::iter_swap(order.begin(), it);
  }
  return order;
}

}  // namespace MatchRules
