#pragma once
// What the script driver reaches in the menus: the stage tiles' buttons, and
// the seasonal popup in the state report.
#include <string>

#include <nlohmann/json.hpp>

namespace qe {
class Node;
}

namespace menu {
// The play, replay or locked button of the tile of stage index `index`, whichever shows.
qe::Node* StageTarget(int index, std::string& why);
// Adds the seasonal popup to the report's popups when it shows.
void ReportFestivePopup(nlohmann::json& popups);
}  // namespace menu
