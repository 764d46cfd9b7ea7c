#include "shell/LoadingScreen.h"

void LoadingScreen::StopLoading() {}
