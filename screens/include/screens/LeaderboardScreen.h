#pragma once
// The game services' leaderboard screen, drawn in the game's style: a tab per
// board (solo levels, multiplayer wins), the views top / around me / friends,
// the rows with rank, picture, name and score (the player's row highlighted
// and scrolled into view) and the player's own rank and score at the foot.
// Opened by LeaderboardManager::ShowLeaderboard; the back key closes it.
#include <array>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace qe {
class Button;
class Image;
class Node;
class ScrollRect;
class Text;
}  // namespace qe

class LeaderboardScreen : public qe::Component {
 public:
  static LeaderboardScreen* instance;
  static constexpr int kRows = 25;  // rows of one page

  // Scene references, set by the builder.
  qe::Node* card = nullptr;
  qe::Node* header = nullptr;    // title and close button
  qe::Node* tabs = nullptr;      // the two board buttons
  qe::Node* views = nullptr;     // the three view buttons
  std::array<qe::Button*, 2> boardButtons{};
  std::array<qe::Button*, 3> viewButtons{};
  qe::ScrollRect* list = nullptr;
  qe::Node* rowTemplate = nullptr;
  qe::Text* statusText = nullptr;
  qe::Node* meBar = nullptr;
  qe::Text *meRank = nullptr, *meScore = nullptr, *meCaption = nullptr;
  // Avatar number n's picture (guests); social players show their initial.
  std::vector<std::string> avatarSprites;

  int board = 0;  // 0 solo levels, 1 multiplayer wins
  int view = 0;   // 0 top, 1 around me, 2 friends

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;

  void Open();
  void Close();
  void SelectBoard(int b);
  void SelectView(int v);
  // Loads the page of the selected board and view.
  void Load();

  static const char* BoardId(int b);
  static const char* ViewId(int v);

  // For the script driver's `state`: what the screen shows.
  nlohmann::json Report() const;

 private:
  void Show(const nlohmann::json& page);
  void FillRow(qe::Node* row, const nlohmann::json& entry);
  void ClearRows();
  void CentreOn(qe::Node* row);
  void LoadPicture(size_t index, const nlohmann::json& entry);
  void ShowPicture(size_t index, const std::string& sprite);
  void Restyle();
  void Layout(qe::Vec2 canvas);
  qe::Vec2 CanvasSize() const;

  std::vector<qe::Node*> rows_;
  std::map<std::string, std::string> pictures_;  // social id → downloaded picture
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // false once destroyed
  nlohmann::json page_;
  std::string status_;
  int epoch_ = 0;  // answers for an earlier selection are ignored
  qe::Vec2 laidOutFor_{0, 0};
};
