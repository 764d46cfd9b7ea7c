#include "scene/GameScene.h"

#include "GamePanelBuilder.h"
#include "GiftPopup.h"
#include "LevelCompletePanel.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "progress/Global.h"
#include "puzzle/FallingAnimation.h"
#include "puzzle/GameMnager.h"
#include "scene/StartScene.h"
#include "scene/UiFactory.h"
#include "shell/MenuManager.h"
#include "shell/SoundManager.h"

namespace {

// Checks for the free gift every 2 s while its screen shows.
class GiftCheck : public qe::Component {
 public:
  void OnEnable() override { InvokeRepeating("gift", 2, 2, [this] { if (node()->activeInHierarchy()) Global::CheckFreeCoins(); }); }
  void OnDisable() override { CancelInvoke("gift"); }
};

FallingAnimation* BuildBurst(qe::Node* canvas) {
  qe::Node* n = ui::Box(canvas, "FallingAnimation", {0, 0}, {768, 1024});
  auto* fall = n->AddComponent<FallingAnimation>();
  qe::Node* templates = n->AddChild("pieces");
  templates->SetActive(false);
  for (const char* e : {"star_struck", "party_popper", "sparkles", "glowing_star", "red_heart", "confetti_ball"}) {
    qe::Node* t = ui::Box(templates, e, {0, 0}, {72, 72});
    ui::AddImage(t, std::string("EmojisNew/") + e)->raycastTarget = false;
    fall->emoji.push_back(t);
  }
  qe::Node* coin = ui::Box(templates, "coin", {0, 0}, {64, 64});
  ui::AddImage(coin, "Art/UI/coin")->raycastTarget = false;
  fall->coins.push_back(coin);
  return fall;
}

// Until the menus and the result screen arrive, the states switch these panels.
void WireStates(MenuManager* mm, qe::Node* title, qe::Node* gamePanel, qe::Node* done) {
  mm->onStateChanged.push_back([=](GameState s) {
    title->SetActive(s == GameState::MainMenu);
    gamePanel->SetActive(s != GameState::MainMenu);
    done->SetActive(s == GameState::GameOver);
    SoundManager* sound = SoundManager::instance;
    if (s == GameState::Game) {
      GameMnager::instance->gameType = "Single";
      GameMnager::instance->StartGame();
      if (sound) sound->PlayGameMusic();
    }
    if (s == GameState::MainMenu) {
      mm->stackbuttons.clear();
      if (GameMnager::instance) GameMnager::instance->gameType.clear();
      if (sound) sound->PlayMenuMusic();
    }
  });
}

}  // namespace

void BuildGameScene(qe::Scene& scene, const qe::Resources& resources) {
  Global::EnsureLoaded();
  qe::Node* canvas = scene.root()->AddChild("Canvas");
  canvas->rect.Stretch();
  canvas->AddComponent<qe::EventSystem>();
  auto* mm = canvas->AddComponent<MenuManager>();
  qe::Node* soundNode = canvas->AddChild("SoundManager");
  soundNode->AddComponent<SoundManager>()->LoadClips(resources);

  qe::Button* play = BuildTitlePanel(scene, canvas);
  qe::Node* title = canvas->Find("MainMenu");
  GameMnager* gm = BuildGamePanel(scene, canvas, resources);
  qe::Node* done = BuildLevelCompletePanel(scene, gm->node());
  mm->header = gm->HudLeft;
  BuildBurst(canvas);
  BuildGiftPopup(canvas);
  // The title screen offers the gift too, every 2 s while it shows.
  title->AddComponent<GiftCheck>();
  SoundManager::isMultiplayer = [] { return GameMnager::instance && GameMnager::instance->gameType == "Multi"; };
  gm->onLevelFailed = [mm, gm] {
    // Back to the screen before, after the notice has been read.
    gm->Invoke("backAfterNotice", 2.5, [mm] { mm->ChangeState(GameState::MainMenu); });
  };
  WireStates(mm, title, gm->node(), done);
  play->AddListener([mm] {
    if (SoundManager::instance) SoundManager::instance->PlayButtonSound();
    if (FallingAnimation::instace) FallingAnimation::instace->EmojiRain();
    mm->ChangeState(GameState::Game);
  });
  mm->ChangeState(GameState::MainMenu);
}
