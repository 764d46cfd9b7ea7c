#pragma once
// The match's plain rules, kept apart from the controllers so that tests reach
// them directly: names, ids, the level draw, the clock text and the ranking.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace MatchRules {

// A name as the player bars show it: up to 7 characters whole; longer, the text
// before the first space; a first word over 7 characters becomes its first 6
// characters followed by "...".
std::string ShortName(std::string_view name);

// The avatar number of a stored guest id: the whole number after "ING$"
// ("ING$12" → 12); none for any other id or when that text is not a whole number.
std::optional<int> AvatarNumber(std::string_view userId);

// A stored guest id that is a bare number gets "ING$" in front; any other id
// (already "ING$…", or a social "FB$…") is kept as it is.
std::string WithGuestPrefix(const std::string& userId);

// The ten levels of a match: 1 to 1000, each given a random non-negative key
// from a generator seeded with `seed`, stably sorted by key, the first ten.
std::array<int, 10> DrawLevels(uint64_t seed);

// "1:50" for 110 s, "0:09" for 9 s.
std::string ClockText(int seconds);

// The result order: by solved count, highest first, with the game's swap sort
// (players with equal counts are swapped too); then the local player goes first
// when it shares the top count. Returns indices into `solved`.
std::vector<int> Ranking(const std::vector<int>& solved, int localIndex);

}  // namespace MatchRules
