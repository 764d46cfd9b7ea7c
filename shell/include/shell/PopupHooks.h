#pragma once
// Points the shell's popup hooks (Popups.h) and the progress store's gift hook
// at the popup controllers once they are in the scene.
class PopupHooks {
 public:
  static void Install();
};
