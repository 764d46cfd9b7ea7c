/*
 * Quits the application in the frame when the back key goes down.
 */
#include "shell/QuitOnEscapeOrBack.h"

#include "engine/Input.h"
#include "engine/Platform.h"

void QuitOnEscapeOrBack::Update() {
  if (qe::Input::Get().backKeyDown) qe::Platform::Get().Quit();
}
