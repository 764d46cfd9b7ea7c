/*
 * Runs the wheel popup from opening to payout. StartSpin spends a stored spin and saves,
 * RotateWheel sets a drawn starting segment and pushes the physics body, and Update calls Turning
 * each frame until the body stops. Rest then snaps to the nearest segment and PayPrize credits its
 * coins. spinWheel is true while the wheel stands still and false while it turns; soundwheel set
 * to true ends the repeating tick sound; angle holds a segment index, not degrees.
 */
#include "rewards/Wheel.h"

#include <cmath>

#include "engine/AnimationPlayer.h"
#include "engine/Node.h"
#include "engine/Platform.h"
#include "engine/Random.h"
#include "engine/RigidBody2D.h"
#include "engine/Scene.h"
#include "engine/TweenManager.h"
#include "engine/SettingsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "puzzle/FallingAnimation.h"
#include "puzzle/GameMnager.h"
#include "progress/Global.h"
#include "rewards/SpinManager.h"
#include "rewards/SpinRules.h"
#include "rewards/WheelRules.h"
#include "services/AnalyticsManager.h"
#include "shell/MenuManager.h"
#include "shell/SoundManager.h"

Wheel* Wheel::instance = nullptr;

void Wheel::Awake() {
  if (!instance) instance = this;
}

void Wheel::OnDestroy() {
  if (instance == this) instance = nullptr;
}

qe::RigidBody2D* Wheel::body() const { return node()->GetComponent<qe::RigidBody2D>(); }

qe::AnimationPlayer* Wheel::pointer() const { return tick ? tick->GetComponent<qe::AnimationPlayer>() : nullptr; }

void Wheel::OnEnable() {
  if (MenuManager::instance) MenuManager::instance->PushButton([this] { ClosePopup(); }, node());
  // Opening resets to a standing wheel, so Update leaves Turning alone until RotateWheel clears
  // this flag.
  spinWheel = true;
  ResetSegments();
  if (qe::RigidBody2D* b = body()) {
    b->SetAngularVelocity(0);
    b->SetRotation(0);
  }
  node()->rect.rotation = 0;
  HideCallout();
  if (qe::AnimationPlayer* p = pointer()) p->Stop();
  if (tick) tick->rect.rotation = 0;
  if (GameMnager::instance) GameMnager::instance->isSpinON = true;
  angle = 0;
  soundwheel = false;
  updateImage();
  if (MenuManager::instance && MenuManager::instance->header) MenuManager::instance->header->SetActive(true);
  if (qe::SettingsStore* store = Global::Store()) store->SetString("freshlyActive", "false");
  if (SoundManager::instance) SoundManager::instance->PlayClip(SoundManager::instance->popupClip);
  if (FallingAnimation::instace) FallingAnimation::instace->CoinRain();
}

void Wheel::ResetSegments() {
  const auto& kids = node()->children();
  // The first kSegments children are taken as the segments, in index order; later children keep
  // their state.
  for (size_t i = 0; i < kids.size() && i < size_t(WheelRules::kSegments); ++i) {
    if (auto* anim = kids[i]->GetComponent<qe::AnimationPlayer>()) anim->Stop();
    if (auto* img = kids[i]->GetComponent<qe::Image>()) img->color.a = 0;
  }
}

void Wheel::HideCallout() {
  if (resultCallout) resultCallout->SetActive(false);
}

void Wheel::ShowCallout(int coins) {
  if (!resultCallout) return;
  if (resultText) resultText->text = coins > 0 ? "+" + std::to_string(coins) + "!" : "So close!";
  qe::Node* n = resultCallout;
  n->SetActive(true);
  n->rect.scale = {0.3f, 0.3f};
  if (scene()) scene()->tweens().Scale(n, {1, 1}, 0.4f).SetEase(qe::Ease::OutBack);
}

void Wheel::OnDisable() {
  MenuManager* mm = MenuManager::instance;
  if (mm) mm->PopButton(node());
  if (SoundManager::instance) SoundManager::instance->StopClip(tickClip);
  // soundDo books its own next call, so the pending one is cancelled and the flag stops a further
  // one.
  CancelInvoke("soundDo");
  soundwheel = true;
  if (mm && mm->gameState == GameState::MainMenu) {
    if (mm->header) mm->header->SetActive(false);
    mm->myHUD = false;
  }
  if (GameMnager::instance) GameMnager::instance->isSpinON = false;
}

void Wheel::ClosePopup() {
  if (close) close->Click();
}

void Wheel::SetButtonLook(bool canSpin) {
  if (!spinbutton) return;
  if (auto* img = spinbutton->node()->GetComponent<qe::Image>()) img->sprite = canSpin ? available : notavailable;
  spinbutton->interactable = canSpin;
}

void Wheel::updateImage() { SetButtonLook(SpinManager::SpinAvailable()); }

void Wheel::LogSpin() {
  qe::SettingsStore* store = Global::Store();
  const std::string device = qe::Platform::Get().DeviceIdentifier();
  if (store && !store->HasKey("AnalaticsSpin")) {
    AnalyticsManager::LogEvent("spinwheel_unique_users", device);
    store->SetString("AnalaticsSpin", "Loggedin");
  }
  AnalyticsManager::LogEvent("spinwheel_spin_count", device);
}

void Wheel::StartSpin() {
  if (!spinWheel) return;
  qe::SettingsStore* store = Global::Store();
  if (!store) return;
  LogSpin();
  const int left = store->GetInt("TotalSpinsLeft", SpinRules::kBatch) - 1;
  store->SetInt("TotalSpinsLeft", left);
  if (spinbutton) spinbutton->interactable = false;
  if (left <= 0) {
    if (spinbutton)
      if (auto* img = spinbutton->node()->GetComponent<qe::Image>()) img->sprite = notavailable;
    // The new time goes in before updateImage, because SpinAvailable would refill the zero count
    // at once if the old due time still stood.
    store->SetString("spinTime",
                     Global::EncodeMoment(Global::now() + std::chrono::minutes(SpinRules::kWaitMinutes)));
    updateImage();
  }
  // The spent spin and the new due moment reach the disk before the wheel moves.
  store->Save();
  RotateWheel();
}

void Wheel::RotateWheel() {
  qe::RigidBody2D* b = body();
  if (!b) return;
  if (spinbutton) spinbutton->interactable = false;
  if (qe::AnimationPlayer* p = pointer()) p->SetEnabled(true);
  ResetSegments();  // the last prize's highlight goes with the new spin
  HideCallout();
  // The draw picks where the wheel starts, not the prize; PayPrize goes by where it stops.
  const int s = WheelRules::DrawStartSegment(qe::Random::Shared());
  angle = s;
  b->SetRotation(float(s * WheelRules::kPitch));
  // A small speed from the start keeps Turning's test for exactly zero from paying out before the
  // torque has acted.
  b->SetAngularVelocity(1);
  // The flag must be down before soundDo runs or it returns at once, and the cancel keeps two tick
  // chains from overlapping.
  soundwheel = false;
  CancelInvoke("soundDo");
  soundDo();
  if (qe::AnimationPlayer* p = pointer()) {
    p->SetInteger("Tick", 1);
    p->Play("Fast");
  }
  b->AddTorque(WheelRules::kTorque);
  spinWheel = false;
}

void Wheel::soundDo() {
  if (soundwheel) return;
  if (SoundManager::instance) SoundManager::instance->PlayClip(tickClip);
  Invoke("soundDo", 0.1, [this] { soundDo(); });
}

void Wheel::Update() {
  if (!spinWheel) Turning();
  UpdateLabels();
}

void Wheel::PointerTick() {
  if (SoundManager::instance) SoundManager::instance->PlayClip(tickClip);
  if (qe::AnimationPlayer* p = pointer()) {
    p->SetEnabled(true);
    p->SetInteger("Tick", 2);
    p->Play("Tick");
  }
  soundwheel = true;
}

void Wheel::Turning() {
  qe::RigidBody2D* b = body();
  if (!b) return;
  const int z = WheelRules::WholeDegrees(b->rotation());
  // Fast turning makes no pointer ticks; below kSlowPhase a crossing into another segment gives
  // one, because angle then moves on to the segment just entered.
  if (std::abs(b->angularVelocity()) < WheelRules::kSlowPhase && WheelRules::LeftSegment(z, angle)) {
    angle = WheelRules::NearestSegment(z);
    PointerTick();
    // The wheel is halted by hand only at a crossing; between crossings it may creep on below
    // kStopSpeed.
    if (std::abs(b->angularVelocity()) < WheelRules::kStopSpeed) {
      b->SetAngularVelocity(0);
    } else if (qe::AnimationPlayer* p = pointer()) {
      p->SetInteger("Tick", 2);
      p->Play("Tick");
    }
  }
  // Exactly zero: stopped at a tick, or fallen asleep while creeping.
  if (b->angularVelocity() == 0) Rest(z);
}

// Called once per spin: raising spinWheel first stops Update from coming back here and paying
// twice. The wheel is squared up to the segment's middle, so with a pitch of 30 degrees a stop at
// 98 rounds to segment 3 and is set to 90.
void Wheel::Rest(int z) {
  spinWheel = true;
  soundwheel = false;
  // Near a full turn the nearest index can be kSegments itself, which is segment 0 again.
  angle = WheelRules::NearestSegment(z) % WheelRules::kSegments;
  body()->SetRotation(float(angle * WheelRules::kPitch));
  node()->rect.rotation = float(angle * WheelRules::kPitch);
  PayPrize();
  qe::SettingsStore* store = Global::Store();
  // StartSpin and RotateWheel switched the button off; it comes back only while spins remain.
  if (spinbutton && store && store->GetInt("TotalSpinsLeft", 0) > 0) spinbutton->interactable = true;
}

void Wheel::PayPrize() {
  const WheelRules::Prize prize = WheelRules::PrizeOf(angle);
  Global::coinsEarned = prize.coins;
  coinstogo = prize.perCoin;
  GameMnager* gm = GameMnager::instance;
  // The clip list may be shorter than the index ResultClip gives, hence the size check.
  const int clip = WheelRules::ResultClip(prize.coins);
  if (gm && SoundManager::instance && clip < int(gm->resultClip.size()))
    SoundManager::instance->PlayClip(gm->resultClip[clip]);
  const auto& kids = node()->children();
  if (angle < int(kids.size())) {
    if (auto* anim = kids[angle]->GetComponent<qe::AnimationPlayer>()) {
      anim->SetEnabled(false);
      anim->SetEnabled(true);
      anim->Play("Highlight");
    }
  }
  ShowCallout(prize.coins);
  // Taken before the credit, so the flying coins count the header up from the old total.
  coinsStart = Global::coins;
  if (prize.coins > 0) {
    // Banked and committed as the wheel stops; the flight only animates it.
    Global::CreditCoins(prize.coins, CoinReason::Wheel);
    StartSequence(CoinAnimation(prize.coins, coinstogo), "CoinAnimation");
  }
}
