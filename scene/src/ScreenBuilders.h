#pragma once
// The builders of the screens that GameScene puts together. Each returns the
// panel it built (inactive), or null while that screen is not built yet, in
// which case GameScene uses its stand-in.
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

class GameMnager;
class MenuManager;
namespace qe {
class Node;
class Resources;
class Scene;
}  // namespace qe

// The popup family, the toast container, the coin header and the loading overlay.
// Returns the coin header panel.
qe::Node* BuildPopups(qe::Scene& scene, qe::Node* canvas, const qe::Resources& resources);
// The level result screen.
qe::Node* BuildResultScreen(qe::Scene& scene, qe::Node* canvas, const qe::Resources& resources);
// The main menu with its credits panel, and the stage list.
qe::Node* BuildMainMenu(qe::Scene& scene, qe::Node* canvas, const qe::Resources& resources);
qe::Node* BuildStageMenu(qe::Scene& scene, qe::Node* canvas, const qe::Resources& resources);
// The tutorial panel and box over the game panel, and the settings panel.
qe::Node* BuildTutorial(qe::Scene& scene, qe::Node* gamePanel, const qe::Resources& resources);
qe::Node* BuildSettingsPanel(qe::Scene& scene, qe::Node* canvas, const qe::Resources& resources);
qe::Node* BuildSharePanel(qe::Scene& scene, qe::Node* canvas, const qe::Resources& resources);  // share sheet, offer
// The house-ad banner and video, and the wiring of the video rewards. Returns the banner.
qe::Node* BuildAds(qe::Scene& scene, qe::Node* canvas, const qe::Resources& resources);
// The prize wheel popup and the spin buttons that open it.
qe::Node* BuildWheel(qe::Scene& scene, qe::Node* canvas, const qe::Resources& resources);
// The social network: invite window, browser-login wait, loading overlay, photo
// post panel, and the buttons that reach them; after the multiplayer screens.
void BuildSocial(qe::Scene& scene, qe::Node* canvas, const qe::Resources& resources);
// The driver's `social` report: the client, the invite window and the photo panel.
nlohmann::json SocialReport();
// The Global Challenge: room client, launcher, match controller and their screens,
// wired to the main menu's button and to puzzle play.
void BuildMultiplayer(qe::Scene& scene, qe::Node* canvas, const qe::Resources& resources, MenuManager* mm,
                      GameMnager* gm);
// The game services' leaderboard and achievement screens, opened through
// LeaderboardManager; `avatars` are the guests' avatar pictures by number.
void BuildGameServicesScreens(qe::Node* canvas, const std::vector<std::string>& avatars);
