/*
 * Builds a hidden panel that shows the stars, coins and word of a solved level, and banks the
 * reward when the player leaves it. Showing the panel makes its view read the result from Global
 * and the current game, then start the star animation. Both buttons bank first and change the menu
 * state afterwards. Banking clears the earned coins, so the view has to read them before a button
 * is pressed.
 */
#include "LevelCompletePanel.h"

#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "progress/Global.h"
#include "puzzle/GameMnager.h"
#include "scene/UiFactory.h"
#include "services/BackendManager.h"
#include "shell/MenuManager.h"
#include "shell/SoundManager.h"

namespace {

// Refreshes the panel on every showing. The builder must set all the pointers before the panel is
// first activated, because OnEnable uses them unchecked.
class LevelCompleteView : public qe::Component {
 public:
  qe::Image* stars[3] = {};
  qe::Text* coins = nullptr;
  qe::Text* question = nullptr;

  void OnEnable() override {
    for (int i = 0; i < 3; ++i) {
      // Stars fill from the left: with 2 earned, indexes 0 and 1 are full and 2 is empty.
      stars[i]->sprite = i < Global::currentLevelStars ? "Art/UI/star_full" : "Art/UI/star_empty";
      // Shrinking each star first lets the animation replay on a later showing. The delays are
      // 0.2, 0.45 and 0.7 seconds, so the last star settles at 1.05.
      stars[i]->node()->rect.scale = {0.2f, 0.2f};
      scene()->tweens().Scale(stars[i]->node(), {1, 1}, 0.35f).SetDelay(0.2f + 0.25f * i)
          .SetEase(qe::Ease::OutBack);
    }
    coins->text = "+" + std::to_string(Global::coinsEarned);
    if (GameMnager::instance) question->text = GameMnager::instance->question;
  }
};

// Banks what the level earned (coins, stars, progress) and unlocks the next
// stage when this one is finished.
void Bank() {
  // Adds the coins to the local total and reports the same amount to the backend. Both must happen
  // before coinsEarned is cleared below.
  Global::coins += Global::coinsEarned;
  BackendManager::Get().AddCoins(Global::coinsEarned);
  Global::SaveStars(0, Global::currentLevelStars);
  int s = Global::stageNumber;
  // A level number past the stage's maximum means the stage is finished. The second test keeps s +
  // 1 inside the stage range, so finishing the last stage unlocks nothing and stageNumber stays.
  if (Global::levelNumber[s] > Global::MAXLEVELS_FOR_STAGE && s + 1 < Global::MAX_STAGES) {
    Global::stageUnloacked[s + 1] = true;
    Global::stageNumber = s + 1;
    Global::SaveStage();
  }
  Global::retryLevel = false;
  // Once cleared, another call adds no coins until a level earns some again.
  Global::coinsEarned = 0;
  Global::SaveData();
}

}  // namespace

qe::Node* BuildLevelCompletePanel(qe::Scene& scene, qe::Node* canvas) {
  qe::Node* panel = ui::Panel(canvas, "GameOver");
  panel->SetActive(false);  // wakes when shown, with its widgets wired
  ui::AddImage(panel, "Art/Backgrounds/stagemenu");
  auto* view = panel->AddComponent<LevelCompleteView>();
  qe::Node* card = ui::Box(panel, "card", {0, 30}, {620, 640});
  auto* img = ui::AddImage(card, "Art/UI/panel");
  img->type = qe::Image::Type::Sliced;
  img->border = 64;
  ui::AddLabel(ui::Box(card, "title", {0, 245}, {540, 80}), "Well done!", 60, qe::Color::Hex(0x4B3F9E));
  view->question = ui::AddLabel(ui::Box(card, "question", {0, 175}, {540, 60}), "", 36,
                                qe::Color::Hex(0x6A5FB0), "Fonts/Lato-Bold");
  view->question->bestFit = true;
  for (int i = 0; i < 3; ++i) {
    // The stars sit at x -150, 0 and 150; the middle one is 20 units larger and 20 higher.
    qe::Node* star = ui::Box(card, "star" + std::to_string(i), {-150.f + 150 * i, i == 1 ? 60.f : 40.f},
                             {i == 1 ? 140.f : 120.f, i == 1 ? 140.f : 120.f});
    view->stars[i] = ui::AddImage(star, "Art/UI/star_empty");
    view->stars[i]->preserveAspect = true;
  }
  qe::Node* coinRow = ui::Box(card, "coinsEarned", {0, -70}, {300, 80});
  ui::AddImage(ui::Box(coinRow, "coin", {-60, 0}, {64, 64}), "Art/UI/coin")->preserveAspect = true;
  // The "+5" is only a placeholder, overwritten each time the panel is shown.
  view->coins = ui::AddLabel(ui::Box(coinRow, "amount", {40, 0}, {140, 70}), "+5", 52,
                             qe::Color::Hex(0xE8A21B));
  qe::Button* next = ui::AddButton(card, "nextButton", {90, -220}, {300, 110}, "Art/UI/button_green", "NEXT", 46);
  qe::Button* home = ui::AddButton(card, "homeButton", {-170, -220}, {150, 110}, "Art/UI/button_blue", "");
  ui::AddImage(ui::Box(home->node(), "icon", {0, 0}, {62, 62}), "EmojisNew/house")->preserveAspect = true;
  // Banking comes before the state change because it may move stageNumber on to the next stage,
  // which the new game should start from.
  next->AddListener([] {
    if (SoundManager::instance) SoundManager::instance->PlayButtonSound();
    Bank();
    if (GameMnager::instance) GameMnager::instance->gameType = "Single";
    MenuManager::instance->ChangeState(GameState::Game);
  });
  home->AddListener([] {
    if (SoundManager::instance) SoundManager::instance->PlayButtonSound();
    // Going home banks too, so the reward is kept whichever button is pressed.
    Bank();
    MenuManager::instance->ChangeState(GameState::MainMenu);
  });
  panel->SetActive(false);
  (void)scene;
  return panel;
}
