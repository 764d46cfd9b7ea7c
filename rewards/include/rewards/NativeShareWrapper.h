#pragma once
// Sharing through the device's share sheet: asking for help with a screenshot
// of the puzzle, recommending the game, inviting to the challenge mode. The
// share sheet itself belongs to the platform; the scene installs `shareSheet`
// (on desktop our own share panel).
#include <filesystem>
#include <functional>
#include <string>

#include "engine/Component.h"

class NativeShareWrapper : public qe::Component {
 public:
  struct Request {
    std::string subject;
    std::string text;
    std::filesystem::path picture;  // empty for a text share
  };

  static constexpr const char* kAskSubject = "Can you help in Quibbly";
  static constexpr const char* kScreenshotName = "shared img.png";

  static NativeShareWrapper* instance;
  static std::function<void(const Request&)> shareSheet;

  void Awake() override;
  void OnDestroy() override;

  // The ask-for-help button: a screenshot of the board with the level and stage.
  void ShareScreenshotwithText();
  // The recommend button.
  void ShareLink();
  // The challenge-mode invite button.
  void ShareMultiplayerLink();

  // The share texts.
  static std::string AskForHelpText(int levelCounter, const std::string& stageName, const std::string& link);
  static std::string RecommendText(const std::string& link);
  static std::string MultiplayerText(const std::string& link);
  // The store page as this device opens it.
  static std::string StoreLink();
  // The app's cache folder: "cache" in the player's data folder.
  static std::filesystem::path CacheDir();
  static std::filesystem::path ScreenshotPath() { return CacheDir() / kScreenshotName; }

 private:
  qe::Sequence CaptureAndShare();
  static void OpenChooser(const std::string& text);
  static void PlayButtonSound();
};
