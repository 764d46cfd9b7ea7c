#pragma once
// The loading overlay. Puzzle play stops it when a level's board is built.
class LoadingScreen {
 public:
  static void StopLoading();
};
