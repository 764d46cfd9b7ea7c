/*
 * Provides the single Input object, created at the first call of Get.
 */
#include "engine/Input.h"

namespace qe {

Input& Input::Get() {
  static Input input;
  return input;
}

}  // namespace qe
