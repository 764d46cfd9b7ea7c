#pragma once
// The game services' achievement screen, drawn in the game's style: the ten
// achievements with their titles and a line each on how to earn them, earned
// ones bright with a tick, locked ones greyed with a lock, and how many are
// earned. Opened by LeaderboardManager::ShowAchievement; the back key closes it.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace qe {
class Node;
class Text;
}  // namespace qe

class AchievementScreen : public qe::Component {
 public:
  struct Info {
    const char* id;
    const char* title;
    const char* how;
    const char* picture;
  };
  // The ten achievements, in the order the screen lists them.
  static const std::vector<Info>& Catalogue();

  static AchievementScreen* instance;

  // Scene references, set by the builder.
  qe::Node* card = nullptr;
  qe::Node* header = nullptr;
  qe::Text* summary = nullptr;  // "3 of 10 earned"
  std::vector<qe::Node*> rows;  // one per achievement, in catalogue order

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;

  void Open();
  void Close();
  // Shows the earned flags LeaderboardManager holds.
  void Refresh();

  nlohmann::json Report() const;

 private:
  void Layout(qe::Vec2 canvas);
  qe::Vec2 CanvasSize() const;
  qe::Vec2 laidOutFor_{0, 0};
  int epoch_ = 0;
};
