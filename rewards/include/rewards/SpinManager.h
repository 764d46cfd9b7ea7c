#pragma once
// The free-spin allowance: batches of two spins, refilled 391 minutes after the
// last spin of a batch was spent. Answers whether a free spin is available now,
// refilling the batch on the way when it is due.
#include "engine/Component.h"
#include "progress/Global.h"

class SpinManager : public qe::Component {
 public:
  static SpinManager* instance;

  void Awake() override;
  void OnDestroy() override;

  // A free spin is available now.
  bool TimerUpdate();
  // The same question without a manager in the scene.
  static bool SpinAvailable();
  static int SpinsLeft();
  // When the current batch is (or was) due: the stored "spinTime".
  static Global::Moment SpinTime();

 private:
  static bool DecodedSpinTime(Global::Moment& due);
};
