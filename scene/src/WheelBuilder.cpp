// The prize wheel popup, the spin allowance, and the spin buttons of the main
// menu and the game screen that open the wheel.
#include <string>

#include "MenuWidgets.h"
#include "ScreenBuilders.h"
#include "engine/AnimationClip.h"
#include "engine/AnimationPlayer.h"
#include "engine/Node.h"
#include "engine/PhysicsWorld.h"
#include "engine/Resources.h"
#include "engine/RigidBody2D.h"
#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "rewards/SpinManager.h"
#include "rewards/SpinTimer.h"
#include "rewards/Wheel.h"
#include "rewards/WheelRules.h"
#include "scene/UiFactory.h"
#include "screens/MainMenu.h"
#include "services/AdManager.h"
#include "shell/SoundManager.h"

namespace {

// Tuned with the one push of a spin: about 2250 degrees/s at the start, a spin
// of four to five seconds, and the last slow segment crossed at about 45 degrees/s
// so the wheel stops cleanly at the tick after it.
constexpr float kWheelInertia = 2.8f;
constexpr float kWheelDrag = 1.4f;
const char* kAvailable = "Art/UI/button_green";
const char* kNotAvailable = "Art/UI/button_grey";

void AddSegments(qe::Node* disc) {
  for (int k = 0; k < WheelRules::kSegments; ++k) {
    qe::Node* seg = disc->AddChild("segment" + std::to_string(k));
    seg->rect.Stretch();
    seg->rect.rotation = float(-k * WheelRules::kPitch);
    ui::AddImage(seg, "Art/UI/wheel_segment", {1, 1, 0.8f, 0})->raycastTarget = false;
    auto* anim = seg->AddComponent<qe::AnimationPlayer>();
    anim->AddClip(qe::AnimationClip("Highlight", 0.8f, true)
                      .Tint("", {{0, {1, 1, 0.8f, 0.15f}}, {0.4f, {1, 1, 0.8f, 0.85f}}, {0.8f, {1, 1, 0.8f, 0.15f}}}));
    anim->AddState("Highlight", "Highlight");
    anim->SetEnabled(false);
  }
}

qe::Node* BuildPointer(qe::Node* popup, qe::Vec2 pos) {
  qe::Node* tick = ui::Box(popup, "tick", pos, {100, 130});
  tick->rect.pivot = {0.5f, 0.75f};
  ui::AddImage(tick, "Art/UI/wheel_pointer")->raycastTarget = false;
  auto* anim = tick->AddComponent<qe::AnimationPlayer>();
  anim->AddClip(qe::AnimationClip("Idle", 0.1f).Rotation("", {{0, 0.f}}));
  anim->AddClip(qe::AnimationClip("Fast", 0.1f, true).Rotation("", {{0, 0.f}, {0.05f, 14.f}, {0.1f, 0.f}}));
  anim->AddClip(qe::AnimationClip("Tick", 0.18f).Rotation("", {{0, 24.f}, {0.18f, 0.f}}));
  anim->AddState("Idle", "Idle");
  anim->AddState("Fast", "Fast");
  anim->AddState("Tick", "Tick");
  anim->SetDefaultState("Idle");
  return tick;
}

qe::Node* BuildDisc(qe::Node* popup, Wheel*& wheel) {
  qe::Node* disc = ui::Box(popup, "Wheel", {0, 50}, {560, 560});
  ui::AddImage(disc, "Art/UI/wheel")->raycastTarget = false;
  AddSegments(disc);
  auto* body = disc->AddComponent<qe::RigidBody2D>();
  body->SetInertia(kWheelInertia);
  body->SetAngularDamping(kWheelDrag);
  wheel = disc->AddComponent<Wheel>();
  return disc;
}

qe::Text* Label(qe::Node* parent, const std::string& name, qe::Vec2 pos, qe::Vec2 size, int fontSize) {
  qe::Text* t = ui::AddLabel(ui::Box(parent, name, pos, size), "", fontSize);
  t->outline = {0.1f, 0.05f, 0.3f, 0.5f};
  return t;
}

void BuildButtons(qe::Node* popup, Wheel* wheel) {
  wheel->spinbutton = ui::AddButton(popup, "spinbutton", {0, -378}, {400, 116}, kAvailable, "SPIN!", 56);
  wheel->spinbutton->AddListener([wheel] { wheel->StartSpin(); });
  wheel->spinAdButton =
      ui::AddButton(popup, "spinAdButton", {0, -378}, {440, 116}, "Art/UI/button_purple", "WATCH & SPIN", 46);
  wheel->spinAdButton->AddListener([] { AdManager::Get().ShowReward("Spin"); });
  wheel->spinAdButton->node()->SetActive(false);
  AdManager::Get().onSpinReward = [] {
    if (Wheel::instance && Wheel::instance->node()->activeInHierarchy()) Wheel::instance->RotateWheel();
  };
  wheel->close = menu::CloseButton(popup, "closeButton", {300, 462});
  wheel->close->AddListener([popup] { popup->SetActive(false); });
}

qe::Node* BuildPopup(qe::Node* canvas, const qe::Resources& resources) {
  qe::Node* popup = ui::Panel(canvas, "WheelPopup");
  popup->SetActive(false);
  menu::Dim(popup, 0.62f);  // light enough for the coin rain behind it
  popup->AddComponent<qe::PhysicsWorld>();
  Wheel* wheel = nullptr;
  qe::Node* disc = BuildDisc(popup, wheel);
  wheel->tick = BuildPointer(popup, {0, 350});
  qe::Node* hub = ui::Box(popup, "coinImage", disc->rect.anchoredPosition, {96, 96});
  ui::AddImage(hub, "Art/UI/coin")->raycastTarget = false;
  wheel->coinImage = hub;
  Label(popup, "title", {0, 462}, {520, 96}, 68)->text = "LUCKY SPIN";
  wheel->spinTexts.push_back(Label(popup, "spinText", {0, -272}, {560, 76}, 60));
  wheel->spinTexts.push_back(Label(popup, "nextSpinText", {0, -482}, {600, 96}, 36));
  BuildButtons(popup, wheel);
  // The prize callout over the wheel's centre, drawn above the turning disc.
  qe::Node* pill = ui::Box(popup, "resultCallout", disc->rect.anchoredPosition, {420, 150});
  auto* pillImg = ui::AddImage(pill, "Art/UI/button_purple");
  pillImg->type = qe::Image::Type::Sliced;
  pillImg->border = 48;
  pillImg->raycastTarget = false;
  qe::Text* callout = Label(pill, "resultText", {0, 6}, {380, 110}, 84);
  callout->color = qe::Color::Hex(0xFFE066);
  callout->bestFit = true;
  pill->SetActive(false);
  wheel->resultCallout = pill;
  wheel->resultText = callout;
  wheel->available = kAvailable;
  wheel->notavailable = kNotAvailable;
  wheel->tickClip = SoundManager::Clip(resources, "wheelTick");
  return popup;
}

// Makes a button open the wheel, and gives it the spin timer's looks and line.
SpinTimer* MakeSpinButton(qe::Button* button, qe::Node* popup, qe::Node* textNode) {
  button->RemoveAllListeners();
  button->AddListener([popup] {
    if (!popup->activeSelf()) popup->SetActive(true);
  });
  auto* timer = button->node()->AddComponent<SpinTimer>();
  timer->spinbutton = button;
  timer->available = "Art/UI/button_orange";
  timer->notavailable = kNotAvailable;
  timer->text = textNode ? textNode->GetComponent<qe::Text>() : nullptr;
  return timer;
}

void WireMenuButton(qe::Node* canvas, qe::Node* popup) {
  qe::Node* menu = canvas->Find("MainMenu");
  qe::Node* n = menu ? menu->Find("spinButton") : nullptr;
  auto* button = n ? n->GetComponent<qe::Button>() : nullptr;
  if (!button) return;
  if (qe::Node* icon = n->Find("icon")) icon->GetComponent<qe::Image>()->sprite = "Art/UI/wheel";
  MakeSpinButton(button, popup, n->Find("caption"));
}

// The button's resting spot is 116 units above the dock's bottom edge; the dock
// sits so that the button is centred on the hint row (centre 150 above the bottom).
constexpr float kSpinDockY = 150 - 62 - 116;
constexpr float kSpinDockWidth = 224;

void WireGameButton(qe::Node* canvas, qe::Node* popup) {
  qe::Node* panel = canvas->Find("GamePanel");
  qe::Node* n = panel ? panel->Find("SpinButton") : nullptr;
  if (!n) return;
  // Its own place at the right end of the hint row: wide enough for both of its
  // spots (the first levels' one 100 units further in), clear of the hint buttons.
  qe::Node* dock = ui::Box(panel, "spinDock", {0, kSpinDockY}, {kSpinDockWidth, 124});
  dock->rect.anchorMin = dock->rect.anchorMax = {1, 0};
  dock->rect.pivot = {1, 0};
  n->SetParent(dock);
  n->rect.anchorMin = n->rect.anchorMax = {1, 0};
  n->rect.pivot = {1, 0};
  n->rect.sizeDelta = {124, 124};
  auto* img = ui::AddImage(n, "Art/UI/button_orange");
  img->type = qe::Image::Type::Sliced;
  img->border = 40;
  qe::Node* icon = ui::Box(n, "icon", {0, 18}, {68, 68});
  ui::AddImage(icon, "Art/UI/wheel")->raycastTarget = false;
  qe::Text* line = Label(n, "text", {0, -26}, {108, 34}, 30);
  line->bestFit = true;
  auto* button = n->AddComponent<qe::Button>();
  SpinTimer* timer = MakeSpinButton(button, popup, line->node());
  timer->placeOnGameScreen = true;
}

}  // namespace

qe::Node* BuildWheel(qe::Scene&, qe::Node* canvas, const qe::Resources& resources) {
  canvas->AddChild("SpinManager")->AddComponent<SpinManager>();
  qe::Node* popup = BuildPopup(canvas, resources);
  WireMenuButton(canvas, popup);
  WireGameButton(canvas, popup);
  MainMenu::promptOpen = [popup] { return popup->activeInHierarchy(); };
  return popup;
}
