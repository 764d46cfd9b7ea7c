// The house-ad network (the banner strip and the rewarded video) and the
// wiring of the ad controller's rewards to the screens that carry them out.
#include "ScreenBuilders.h"
#include "engine/Node.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "engine/SettingsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "progress/Global.h"
#include "puzzle/CrashReporter.h"
#include "puzzle/GameMnager.h"
#include "scene/UiFactory.h"
#include "screens/GameOver.h"
#include "screens/StageItem.h"
#include "screens/StageMenu.h"
#include "engine/ui/ScrollRect.h"
#include "services/AdManager.h"
#include "services/AnalyticsManager.h"
#include "shell/GenaricPopup.h"
#include "shell/Header.h"
#include "shell/HouseAd.h"
#include "shell/HouseAdBanner.h"
#include "shell/HouseAdVideo.h"
#include "shell/MenuManager.h"
#include "shell/PopupCoins.h"
#include "shell/PopupText.h"
#include "shell/PopupYesNo.h"

#include <cstdlib>

namespace {

const qe::Color kInk{0.16f, 0.12f, 0.3f, 1};

// Best fit may shrink the text to half of fontSize, so a longer line still has room to fit its
// box.
qe::Text* Label(qe::Node* parent, const std::string& name, qe::Vec2 pos, qe::Vec2 size, const std::string& text,
                int fontSize, qe::Color color) {
  qe::Text* t = ui::AddLabel(ui::Box(parent, name, pos, size), text, fontSize, color);
  t->bestFit = true;
  t->minSize = fontSize / 2;
  return t;
}

// Both anchors meet in one point, so pos is measured from that point of the parent: {0, 1} is the
// top left corner, {0.5, 0} the middle of the bottom edge.
qe::Node* Corner(qe::Node* parent, const std::string& name, qe::Vec2 anchor, qe::Vec2 pos, qe::Vec2 size) {
  qe::Node* n = ui::Box(parent, name, pos, size);
  n->rect.anchorMin = n->rect.anchorMax = anchor;
  return n;
}

qe::Image* Sliced(qe::Node* n, const std::string& sprite, float border, float scale, qe::Color color) {
  qe::Image* img = ui::AddImage(n, sprite, color);
  img->type = qe::Image::Type::Sliced;
  img->border = border;
  img->borderScale = scale;
  return img;
}

void BuildVideoCard(HouseAdVideo* video, qe::Node* panel) {
  qe::Node* card = ui::Box(panel, "adCard", {0, 40}, {620, 800});
  Sliced(card, "Art/UI/panel", 64, 1, qe::Color::White());
  video->adImage = ui::Box(card, "adImage", {0, 150}, {330, 330});
  ui::AddImage(video->adImage, "")->preserveAspect = true;
  video->headline = Label(card, "headline", {0, -110}, {540, 120}, "", 50, kInk);
  video->tagline = Label(card, "tagline", {0, -200}, {520, 60}, "", 32, {0.4f, 0.38f, 0.5f, 1});
  // A line of the ad, not a button: presses during the video are not taken.
  qe::Node* play = ui::Box(card, "playNow", {0, -300}, {320, 80});
  ui::AddLabel(ui::Box(play, "label", {0, 0}, {300, 70}), "NOW IN QUIBBLY", 34, qe::Color::Hex(0x2F9E48));
}

// The badge, countdown and progress bar are anchored to the panel's edges, so they keep their
// distance from them when the screen shape changes. The bar is a filled image that starts at 0.
void BuildVideoChrome(HouseAdVideo* video, qe::Node* panel) {
  qe::Node* badge = Corner(panel, "adBadge", {0, 1}, {90, -70}, {110, 56});
  Sliced(badge, "Art/UI/button_orange", 48, 0.5f, qe::Color::White());
  ui::AddLabel(ui::Box(badge, "label", {0, 2}, {100, 48}), "AD", 32);
  qe::Node* pill = Corner(panel, "countdown", {1, 1}, {-170, -70}, {280, 64});
  Sliced(pill, "Art/UI/button_grey", 48, 0.55f, {0.15f, 0.12f, 0.25f, 0.85f});
  video->countdownText = Label(pill, "countdownText", {0, 2}, {250, 54}, "Reward in 5", 32, qe::Color::White());
  qe::Node* track = Corner(panel, "progressTrack", {0.5f, 0}, {0, 90}, {640, 16});
  ui::AddImage(track, "", {0, 0, 0, 0.35f});
  qe::Node* fill = ui::Panel(track, "progressBar");
  video->progressBar = ui::AddImage(fill, "", qe::Color::White());
  video->progressBar->type = qe::Image::Type::Filled;
  video->progressBar->fillAmount = 0;
  Label(panel, "sponsored", {0, -500}, {600, 50}, "Sponsored by Quibbly", 28, {1, 1, 1, 0.8f});
}

qe::Node* BuildVideo(qe::Node* canvas) {
  qe::Node* panel = ui::Panel(canvas, "HouseAdVideo");
  // Switched off before the component is added, so it does not wake here; BuildAds wakes it once
  // the rest is in place.
  panel->SetActive(false);
  auto* video = panel->AddComponent<HouseAdVideo>();
  video->backdrop = ui::AddImage(panel, "");  // catches every press while it plays
  BuildVideoCard(video, panel);
  BuildVideoChrome(video, panel);
  return panel;
}

qe::Node* BuildBanner(qe::Node* canvas) {
  qe::Node* strip = Corner(canvas, "HouseAdBanner", {0.5f, 0}, {0, 40}, {720, 80});
  // These anchors replace the single point from Corner and stretch the strip along the whole
  // bottom edge. With stretched anchors sizeDelta.x is added to the parent's width, so 0 means
  // full width and 80 is the height.
  strip->rect.anchorMin = {0, 0};
  strip->rect.anchorMax = {1, 0};
  strip->rect.sizeDelta = {0, 80};
  strip->SetActive(false);
  ui::AddImage(strip, "", {0.98f, 0.97f, 1, 0.96f});
  ui::AddImage(Corner(strip, "topLine", {0.5f, 1}, {0, -1}, {0, 2}), "", {0.6f, 0.55f, 0.75f, 0.6f});
  auto* banner = strip->AddComponent<HouseAdBanner>();
  qe::Node* badge = Corner(strip, "bannerBadge", {0, 0.5f}, {44, 0}, {56, 56});
  banner->bannerBadge = Sliced(badge, "Art/UI/answer_slot_normal", 30, 0.5f, qe::Color::White());
  banner->bannerIcon = ui::AddImage(ui::Box(badge, "bannerIcon", {0, 0}, {44, 44}), "");
  banner->bannerIcon->preserveAspect = true;
  qe::Node* text = Corner(strip, "bannerText", {0.5f, 0.5f}, {-10, 0}, {480, 60});
  banner->bannerText = ui::AddLabel(text, "", 28, kInk);
  banner->bannerText->bestFit = true;
  banner->bannerText->minSize = 18;
  strip->AddComponent<qe::Button>()->AddListener([banner] { banner->OnPressed(); });
  qe::Node* ad = Corner(strip, "bannerAd", {1, 0.5f}, {-60, 0}, {84, 44});
  Sliced(ad, "Art/UI/button_purple", 48, 0.45f, qe::Color::White());
  ui::AddLabel(ui::Box(ad, "label", {0, 2}, {80, 40}), "AD", 24);
  return strip;
}

// An ad is shown only for what the player can open now: an unlocked stage, the
// wheel, the gift; the online challenge waits for its servers.
bool Showable(const HouseAd& ad) {
  // rfind with position 0 is a prefix test, and the 6 skips the letters of "stage:", so "stage:3"
  // gives 3.
  if (ad.target.rfind("stage:", 0) == 0) {
    const int stage = std::atoi(ad.target.c_str() + 6);
    // The range is tested before the lookup, so a number outside the stages is refused and not
    // used as an index.
    return stage >= 0 && stage < Global::MAX_STAGES && Global::stageUnloacked[stage];
  }
  return ad.target != "challenge";
}

void Toast(const std::string& text) {
  if (PopupText::instance) PopupText::instance->SetPopup(text, 2);
}

// Opens what a banner ad offers. Out of play a stage ad opens the stage list at
// that stage; during play a toast points there instead of leaving the level.
void OpenAd(qe::Scene& scene, const HouseAd& ad) {
  MenuManager* mm = MenuManager::instance;
  // An open wheel is left alone, and a target that matches no branch does nothing.
  if (ad.target == "wheel") {
    if (qe::Node* wheel = scene.Find("WheelPopup", true); wheel && !wheel->activeSelf()) wheel->SetActive(true);
  } else if (ad.target.rfind("stage:", 0) == 0) {
    const int stage = std::atoi(ad.target.c_str() + 6);
    // The state alone is not enough: opening the list below hides mainMenu without touching
    // gameState.
    const bool menuUp = mm && mm->gameState == GameState::MainMenu && mm->mainMenu && mm->mainMenu->activeSelf();
    StageMenu* list = mm && mm->stageMenu ? mm->stageMenu->GetComponent<StageMenu>() : nullptr;
    if (menuUp && list) {
      // Set before the list is switched on, so that it is already there when the list wakes.
      list->revealStage = stage;
      mm->mainMenu->SetActive(false);
      mm->stageMenu->SetActive(true);
      if (GameMnager::instance) GameMnager::instance->gameType = "Single";
    } else if (!(mm && mm->stageMenu && mm->stageMenu->activeSelf())) {
      // Reached when the list is not open, for example during a level. stage must be a valid index
      // into stageNames, the range Showable tests.
      Toast("Find " + Global::stageNames[stage] + " in the stage list");
    } else if (list && list->scroolView && list->scroolView->content) {
      list->scroolView->ScrollIntoView(list->scroolView->content->Find(StageItem::TileName(stage)));
    }
  } else if (ad.target == "gift") {
    Toast("A free gift waits every 12 hours!");
  }
}

// Gives the ad manager its ways out to the screens as callbacks. They look up their screen when
// they are called, not now, so the wiring may run before the screens wake, and a missing popup
// drops the message instead of crashing.
void WireRewards(AdManager& ads) {
  ads.showNetworkFailure = [](const std::string& title, const std::string& text) {
    if (GenaricPopup::instance) GenaricPopup::instance->setPopUp(title, text);
  };
  ads.showToast = [](const std::string& text, float seconds) {
    if (PopupText::instance) PopupText::instance->SetPopup(text, seconds);
  };
  ads.onCoinReward = [] {
    if (!PopupCoins::instance) return;
    PopupCoins::instance->setPopUpOk("Coins Reward", "By watching this Video Ad You have gained",
                                     AdManager::kCoinReward, 5, [] {
                                       // Saving and the header refresh wait for the popup's
                                       // callback, not for the end of the video.
                                       Global::SaveData();
                                       if (Header::instace) Header::instace->UpdateCoins();
                                     },
                                     100, "Cool");
  };
  ads.retryStage = [] { return GameOver::currentStage; };
  ads.onRetryReward = [] {
    if (MenuManager::instance) MenuManager::instance->ChangeState(GameState::Game);
  };
  ads.onHintReward = [] {
    if (GameMnager::instance) GameMnager::instance->UseHint1();
  };
  ads.showVideo = [](const std::string& placement) {
    // A request that cannot play is reported as failed, so the manager still hears an outcome.
    if (HouseAdVideo::instance) HouseAdVideo::instance->Play(placement);
    else AdManager::Get().RewardedVideoAdFailedEvent(2, "the house-ad video is not in the scene");
  };
  GameOver::requestRetryVideo = [] { AdManager::Get().ShowReward("Retry"); };
}

// A help the player cannot pay for says so, and offers the coin video when one is ready.
void OfferCoins(int price) {
  if (!PopupYesNo::instance) return;
  const std::string need = "You need " + std::to_string(price) + " coins for this.";
  // The video is offered only when one is ready now; otherwise the popup points to other ways to
  // earn. A price of 30 starts either text with "You need 30 coins for this."
  if (AdManager::Get().IsVideoAdAvailable()) {
    PopupYesNo::instance->setPopUp("Not enough coins", need + "\nWatch a short video for " +
                                       std::to_string(AdManager::kCoinReward) + " free coins?",
                                   [] { AdManager::Get().ShowReward("Coins"); }, [] {}, 200, "Watch", true, false);
  } else {
    PopupYesNo::instance->setPopUpOk("Not enough coins",
                                     need + "\nSolve levels, spin the wheel and open your free gift to earn more.",
                                     [] {}, 240, "OK", true);
  }
}

// Finds its nodes by name, so the panel and the coin header must already be built; a name that is
// not found is skipped silently and its button stays unwired. Running this twice would add a
// second plus button and a second hint listener.
void WireVideoButtons(qe::Scene& scene) {
  if (qe::Node* n = scene.Find("hint1AdButton", true))
    if (auto* b = n->GetComponent<qe::Button>()) b->AddListener([] { AdManager::Get().ShowReward("Hint"); });
  // The plus badge of the coin header: ten coins for a video.
  if (qe::Node* box = scene.Find("coinHeaderTrans", true)) {
    qe::Node* plus = ui::Box(box, "coinVideoButton", {92, 0}, {64, 64});
    plus->rect.anchorMin = plus->rect.anchorMax = {0.5f, 0.5f};
    // Invisible but hit by presses (fully clear pictures are passed through).
    ui::AddImage(plus, "", {1, 1, 1, 0.01f})->hitTestOnly = true;
    plus->AddComponent<qe::Button>()->AddListener([] {
      // With the network up but no video ready, a toast says so instead of nothing.
      if (qe::Platform::Get().IsNetworkReachable() && !AdManager::Get().IsVideoAdAvailable()) {
        if (PopupText::instance) PopupText::instance->SetPopup("No video right now. Try again soon!", 2);
        return;
      }
      AdManager::Get().ShowReward("Coins");
    });
  }
  if (qe::Node* panel = scene.Find("GamePanel", true))
    if (auto* gm = panel->GetComponent<GameMnager>()) gm->onNotEnoughCoins = OfferCoins;
}

void StartServices(qe::Scene& scene) {
  // A stored "forceNetwork" overrides the platform's network state: 1 forces it on, other values
  // off. Done before analytics starts, which then runs under the forced state.
  if (qe::SettingsStore* store = Global::Store(); store && store->HasKey("forceNetwork"))
    qe::Platform::Get().ForceNetwork(store->GetInt("forceNetwork", 1) == 1);
  // Set before StartAnalytics so that the call can already use it. The scene is held by reference
  // and must outlive the hook.
  AnalyticsManager::enableCrashReports = [&scene] { CrashReporter::Install(&scene); };
  AnalyticsManager::StartAnalytics();
}

}  // namespace

// Wires everything in the order it is needed: services first, then rewards and buttons, then the
// two ad nodes, and last ads.Awake, so that the manager starts with its callbacks set. The
// returned banner is still hidden unless Awake has already asked for it.
qe::Node* BuildAds(qe::Scene& scene, qe::Node* canvas, const qe::Resources& resources) {
  StartServices(scene);
  AdManager& ads = AdManager::Get();
  WireRewards(ads);
  WireVideoButtons(scene);
  qe::Node* video = BuildVideo(canvas);
  qe::Node* banner = BuildBanner(canvas);
  HouseAd::showable = Showable;
  banner->GetComponent<HouseAdBanner>()->onPress = [&scene](const HouseAd& ad) { OpenAd(scene, ad); };
  // The strip was built switched off; it appears only when the manager asks.
  ads.requestBanner = [banner] { banner->SetActive(true); };
  ads.Awake();
  // The video's object wakes now so it is ready for the first request.
  video->SetActive(true);
  video->SetActive(false);
  return banner;
}
