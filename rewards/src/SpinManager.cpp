/*
 * Answers how many spins are left and whether they may be used, from the stored count
 * "TotalSpinsLeft" and due time "spinTime". SpinAvailable decodes the time through
 * DecodedSpinTime, asks SpinRules whether the batch is due, and refills an empty count when it is.
 * Asking can therefore write to the store, and without a store the answers are no and zero.
 */
#include "rewards/SpinManager.h"

#include "engine/SettingsStore.h"
#include "progress/Global.h"
#include "rewards/SpinRules.h"

SpinManager* SpinManager::instance = nullptr;

void SpinManager::Awake() {
  if (!instance) instance = this;
  qe::SettingsStore* store = Global::Store();
  if (store && !store->HasKey("TotalSpinsLeft")) store->SetInt("TotalSpinsLeft", SpinRules::kBatch);
}

void SpinManager::OnDestroy() {
  if (instance == this) instance = nullptr;
}

bool SpinManager::TimerUpdate() { return SpinAvailable(); }

int SpinManager::SpinsLeft() {
  qe::SettingsStore* store = Global::Store();
  return store ? store->GetInt("TotalSpinsLeft", SpinRules::kBatch) : 0;
}

// The stored "spinTime", decoded again only when its text changes (it is read
// several times a frame).
bool SpinManager::DecodedSpinTime(Global::Moment& due) {
  qe::SettingsStore* store = Global::Store();
  if (!store || !store->HasKey("spinTime")) return false;
  static std::string text;
  static Global::Moment moment{};
  static bool good = false;
  const std::string now = store->GetString("spinTime");
  if (now != text || text.empty()) {
    text = now;
    good = Global::DecodeMoment(text, moment);
  }
  due = moment;
  return good;
}

Global::Moment SpinManager::SpinTime() {
  Global::Moment due{};
  DecodedSpinTime(due);
  return due;
}

bool SpinManager::SpinAvailable() {
  qe::SettingsStore* store = Global::Store();
  if (!store) return false;
  Global::Moment now = Global::now();
  Global::Moment due{};
  // A stored time that fails to decode lands here too and is replaced by the present moment.
  if (!DecodedSpinTime(due)) {
    // The first check: the batch is due from this moment on.
    store->SetString("spinTime", Global::EncodeMoment(now));
    due = now;
    now = Global::now();
  }
  const bool batchDue = SpinRules::BatchDue(due, now);
  // Spins left over are kept as they are; refilling only at zero means batches do not add up.
  if (batchDue && store->GetInt("TotalSpinsLeft", SpinRules::kBatch) == 0)
    store->SetInt("TotalSpinsLeft", SpinRules::kBatch);
  return batchDue && store->GetInt("TotalSpinsLeft", SpinRules::kBatch) > 0;
}
