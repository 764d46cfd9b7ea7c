// The naming rule for emoji pictures: an emoji's name is its readable Unicode name in
// lower snake case ("red heart" -> red_heart, "keycap: #" -> keycap_hash,
// "flag: Côte d’Ivoire" -> flag_cote_d_ivoire).
#pragma once

#include <string>
#include <string_view>

namespace quibbly::tools {

// 1. accents stripped (NFKD letters to their base letters, combining marks dropped),
// 2. lower case, 3. '#' -> " hash ", '*' -> " asterisk ", '&' -> " and ",
// 4. every run of characters outside [a-z0-9] -> '_', 5. '_' trimmed at both ends.
std::string EmojiName(std::string_view readable);

}  // namespace quibbly::tools
