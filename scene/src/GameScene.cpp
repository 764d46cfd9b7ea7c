#include "scene/GameScene.h"

#include <chrono>
#include <ctime>
#include <filesystem>

#include "BackendPump.h"
#include "GamePanelBuilder.h"
#include "FocusPause.h"
#include "KeyboardPlay.h"
#include "ScreenBuilders.h"
#include "engine/Node.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/SettingsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/KeyboardFocus.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "progress/Global.h"
#include "puzzle/EmojiNameBubble.h"
#include "puzzle/FallingAnimation.h"
#include "multiplayer/MultiplayerGameManager.h"
#include "puzzle/GameMnager.h"
#include "scene/UiFactory.h"
#include "services/BackendManager.h"
#include "shell/Header.h"
#include "shell/MenuManager.h"
#include "shell/PopupYesNo.h"
#include "shell/Popups.h"
#include "shell/SafeArea.h"
#include "shell/SoundManager.h"

namespace {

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

// Backgrounds keep their shape on any window: cropped to fill, never stretched.
void CropBackgrounds(qe::Node* n) {
  for (auto& c : n->components())
    if (auto* img = dynamic_cast<qe::Image*>(c.get()); img && img->sprite.rfind("Art/Backgrounds/", 0) == 0)
      img->cropToFill = true;
  for (auto& ch : n->children()) CropBackgrounds(ch.get());
}

// The bubble naming a hovered, held or focused tile, over the board.
void BuildNameBubble(qe::Node* canvas) {
  qe::Node* bubble = ui::Box(canvas, "nameBubble", {0, 0}, {200, 52});
  auto* ctl = bubble->AddComponent<EmojiNameBubble>();
  ctl->canvas = canvas;
  qe::Node* plate = bubble->AddChild("plate");
  plate->rect.Stretch();
  auto* img = ui::AddImage(plate, "Art/UI/button_purple");
  img->type = qe::Image::Type::Sliced;
  img->border = 48;
  img->borderScale = 0.45f;
  img->raycastTarget = false;
  qe::Node* text = bubble->AddChild("label");
  text->rect.Stretch();
  ctl->label = ui::AddLabel(text, "", 28, qe::Color::White(), "Fonts/Lato-Bold");
  ctl->label->wrap = false;
  for (auto& ch : bubble->children()) ch->SetActive(false);
}

// Every full-window panel ends above the banner while it shows.
void KeepClearOfBanner(qe::Node* canvas, qe::Node* banner) {
  SafeArea::banner = banner;
  for (auto& ch : canvas->children()) {
    qe::Node* n = ch.get();
    const qe::RectTransform& r = n->rect;
    bool stretched = r.anchorMin.x == 0 && r.anchorMin.y == 0 && r.anchorMax.x == 1 && r.anchorMax.y == 1;
    if (stretched && n != banner && !n->GetComponent<SafeArea>()) n->AddComponent<SafeArea>();
  }
}

void WireMenuManager(MenuManager* mm, GameMnager* gm) {
  for (int i = 0; i < 14; ++i) mm->stageIcons[i] = "Art/Stages/stage" + std::to_string(i);
  mm->gamePanel = gm->node();
  mm->startGame = [] {
    if (GameMnager::instance) GameMnager::instance->StartGame();
  };
  mm->isMultiplayerMatch = [] { return false; };
  gm->onLevelFailed = [mm, gm] {
    // Back to the screen before, after the notice has been read.
    gm->Invoke("backAfterNotice", 2.5, [mm] { mm->ChangeState(GameState::MainMenu); });
  };
  SoundManager::isMultiplayer = [] { return GameMnager::instance && GameMnager::instance->gameType == "Multi"; };
  Popups::EmojiRain = [] {
    if (FallingAnimation::instace) FallingAnimation::instace->EmojiRain();
  };
}

// Every credit and spend of Global reaches the backend through here.
void WireBackend() {
  Global::hooks.backendAddCoins = [](int amount, CoinReason reason) {
    BackendManager::Get().AddCoins(amount, CoinReasonName(reason));
  };
  Global::hooks.backendRemoveCoins = [](int amount, CoinReason reason) {
    BackendManager::Get().RemoveCoins(amount, CoinReasonName(reason));
  };
  BackendManager::Get().hooks.updateCoins = [] {
    if (Header::instace) Header::instace->UpdateCoins();
  };
}

// When a good copy was written, as local time ("24 Dec 2026, 11:58").
std::string CopyTime(const std::filesystem::path& copy) {
  std::error_code ec;
  auto written = std::filesystem::last_write_time(copy, ec);
  if (ec) return "earlier";
  auto t = std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(written));
  std::tm local{};
  localtime_r(&t, &local);
  char text[40];
  std::strftime(text, sizeof text, "%d %b %Y, %H:%M", &local);
  return text;
}

// A store that could not be read was moved aside at start: tell the player once,
// what came back (the newest good copy) and where the damaged file is, instead of
// silently showing other progress.
void TellAboutSetAsideProgress() {
  qe::SettingsStore* store = Global::Store();
  if (!store || store->SetAsideCopy().empty()) return;
  if (!PopupYesNo::instance) {
    qe::LogWarning("no popup to tell that the saved progress was set aside");
    return;
  }
  if (!store->RestoredCopy().empty()) {
    PopupYesNo::instance->setPopUpOk("Progress Restored",
                                     "Your saved progress could not be read, so the copy kept on " +
                                         CopyTime(store->RestoredCopy()) +
                                         " was restored. The damaged file is kept in the data folder as " +
                                         store->SetAsideCopy().filename().string(),
                                     nullptr, 40, "OK", false);
    return;
  }
  PopupYesNo::instance->setPopUpOk("Progress Set Aside",
                                   "Your saved progress could not be read and was set aside; it is kept in the data folder as " +
                                       store->SetAsideCopy().filename().string(),
                                   nullptr, 40, "OK", false);
}

}  // namespace

void BuildGameScene(qe::Scene& scene, const qe::Resources& resources) {
  Global::EnsureLoaded();
  WireBackend();
  qe::Node* canvas = scene.root()->AddChild("Canvas");
  canvas->rect.Stretch();
  // Keys first: a tap made from the keyboard reaches the EventSystem in its frame.
  InstallKeyboardPlay(canvas->AddComponent<qe::KeyboardFocus>());
  canvas->AddComponent<qe::EventSystem>();
  canvas->AddComponent<FocusPause>();
  qe::Node* soundNode = canvas->AddChild("SoundManager");
  soundNode->AddComponent<SoundManager>()->LoadClips(resources);
  // The state controller wakes last, once every panel it switches exists.
  canvas->AddChild("BackendManager")->AddComponent<BackendPump>();
  qe::Node* controller = canvas->AddChild("MenuManager");
  controller->SetActive(false);
  auto* mm = controller->AddComponent<MenuManager>();

  mm->mainMenu = BuildMainMenu(scene, canvas, resources);
  mm->stageMenu = BuildStageMenu(scene, canvas, resources);
  GameMnager* gm = BuildGamePanel(scene, canvas, resources);
  BuildTutorial(scene, gm->node(), resources);
  mm->gameOver = BuildResultScreen(scene, canvas, resources);
  // The celebration rain falls over the screens but behind every popup's text.
  BuildBurst(canvas);
  BuildSettingsPanel(scene, canvas, resources);
  BuildWheel(scene, canvas, resources);
  BuildSharePanel(scene, canvas, resources);
  mm->header = BuildPopups(scene, canvas, resources);
  KeepClearOfBanner(canvas, BuildAds(scene, canvas, resources));
  CropBackgrounds(canvas);
  WireMenuManager(mm, gm);
  BuildMultiplayer(scene, canvas, resources, mm, gm);
  BuildNameBubble(canvas);
  BuildGameServicesScreens(canvas, MultiplayerGameManager::Instance ? MultiplayerGameManager::Instance->mysprites
                                                                    : std::vector<std::string>{});
  BuildSocial(scene, canvas, resources);
  // The game services sign in when their object wakes, once the screens they open exist.
  canvas->AddChild("LeaderboardManager")->AddComponent<GameServicesPump>();
  controller->SetActive(true);
  mm->ChangeState(GameState::MainMenu);  // before the first frame
  TellAboutSetAsideProgress();
}
