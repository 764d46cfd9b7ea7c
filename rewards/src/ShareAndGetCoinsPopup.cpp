/*
 * Decides when to offer coins for sharing the game, and pays them out. TimerUpdate feeds the
 * stored reference moment and counter to TimerCheck, writes the outcome back and opens the popup
 * if an offer is due. The popup's share button leads to OnShareForCoins, which closes the popup,
 * credits the coins, refreshes the header and starts the share.
 */
#include "rewards/ShareAndGetCoinsPopup.h"

#include <optional>

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/SettingsStore.h"
#include "engine/ui/Button.h"
#include "progress/Global.h"
#include "rewards/NativeShareWrapper.h"
#include "rewards/ShareAndGetCoinsPopupRules.h"
#include "shell/Header.h"
#include "shell/SoundManager.h"

ShareAndGetCoinsPopup* ShareAndGetCoinsPopup::instance = nullptr;

void ShareAndGetCoinsPopup::Awake() {
  if (!instance) instance = this;
}

void ShareAndGetCoinsPopup::OnDestroy() {
  if (instance == this) instance = nullptr;
}

namespace {

// The stored reference; a text the game did not write counts as none, so the
// next offer rewrites it.
std::optional<Global::Moment> StoredReference(const qe::SettingsStore& store) {
  if (!store.HasKey(ShareAndGetCoinsPopup::kReferenceKey)) return std::nullopt;
  Global::Moment m;
  if (Global::DecodeMoment(store.GetString(ShareAndGetCoinsPopup::kReferenceKey), m)) return m;
  qe::LogWarning("share offer: the stored reference moment is not one; starting afresh");
  return std::nullopt;
}

}  // namespace

void ShareAndGetCoinsPopup::TimerUpdate() {
  qe::SettingsStore* store = Global::Store();
  if (!store) {
    qe::LogWarning("share offer: no settings store");
    return;
  }
  auto check = ShareAndGetCoinsPopupRules::TimerCheck(StoredReference(*store), store->GetInt(kCountKey, 0),
                                                      Global::now());
  // A check that does not count leaves the store untouched; one that counts saves the new counter
  // even when no offer follows.
  if (!check.counted) return;
  store->SetInt(kCountKey, check.count);
  if (check.show) store->SetString(kReferenceKey, Global::EncodeMoment(check.reference));
  // Saved before the popup opens, so an offer on screen is already on record if the game ends
  // while it shows.
  store->Save();
  if (check.show) ActivePopup();
}

void ShareAndGetCoinsPopup::ActivePopup() {
  if (!popupObject) return;
  // Turns the button back on after an earlier offer's reward switched it off; otherwise a later
  // offer could not be taken.
  if (shareButton) shareButton->interactable = true;
  if (SoundManager::instance) SoundManager::instance->PlayClip(SoundManager::instance->popupClip, false);
  popupObject->SetActive(true);
}

void ShareAndGetCoinsPopup::OnShareForCoins() {
  if (shareButton) {
    if (!shareButton->interactable) return;
    shareButton->interactable = false;  // one reward per offer
  }
  Close();
  // The credit comes before UpdateCoins, so the header is refreshed with the reward already added.
  Global::CreditCoins(kShareReward, CoinReason::Share);
  if (SoundManager::instance) SoundManager::instance->PlayClip(SoundManager::instance->coinRewardClip, false);
  if (Header::instace) Header::instace->UpdateCoins();
  if (NativeShareWrapper::instance) NativeShareWrapper::instance->ShareLink();
}

void ShareAndGetCoinsPopup::Close() {
  if (popupObject) popupObject->SetActive(false);
}
