#pragma once
// The pieces MultiplayerBuilder puts together: the search screen with its four
// waiting slots, the identity choice and the guest panel, the match HUD, the
// result and statistics screens, and the multiplayer popup.
#include <string>
#include <vector>

#include "engine/Math.h"

namespace qe {
class Node;
class Text;
}  // namespace qe
class Launcher;
class MultiplayerGameManager;

namespace mp {

const qe::Color kInk = qe::Color::Hex(0x4B3F9E);
const qe::Color kSoftInk = qe::Color::Hex(0x7A70B8);
constexpr const char* kRobot = "EmojisNew/robot";

// A name line with a small robot badge beside it (shown for bots only).
qe::Text* NameWithBadge(qe::Node* parent, qe::Vec2 pos, qe::Vec2 size, int fontSize, qe::Color color,
                        qe::Node** badge);

qe::Node* BuildSearchScreen(qe::Node* canvas, Launcher* launcher, MultiplayerGameManager* mgm);
void BuildIdentity(qe::Node* canvas, Launcher* launcher, const std::vector<std::string>& avatars);
qe::Node* BuildPlayerTemplates(qe::Node* root, MultiplayerGameManager* mgm);
void BuildMatchHud(qe::Node* gamePanel, MultiplayerGameManager* mgm);
qe::Node* BuildResultScreen(qe::Node* canvas, Launcher* launcher, MultiplayerGameManager* mgm);
qe::Node* BuildStatsScreen(qe::Node* canvas, Launcher* launcher);
void BuildPopup(qe::Node* canvas);

}  // namespace mp
