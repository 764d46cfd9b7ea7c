#pragma once
// What the script driver needs from the game: the `state` report and the game's
// target forms (pool:N, slot:N).
#include <nlohmann/json.hpp>
#include <string>

namespace qe {
class Node;
class Scene;
}  // namespace qe

nlohmann::json GameStateReport(qe::Scene& scene);
qe::Node* GameTarget(const std::string& kind, int index, std::string& why);
