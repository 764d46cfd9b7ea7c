#pragma once
// The Global Challenge's part of the driver's `state` report.
#include <nlohmann/json.hpp>

namespace mp {

nlohmann::json MultiplayerReport();
// Adds the multiplayer popup to the visible popups when it shows.
void ReportMultiplayerPopup(nlohmann::json& popups);

}  // namespace mp
