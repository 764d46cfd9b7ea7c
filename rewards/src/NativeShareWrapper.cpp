/*
 * Builds the texts for three kinds of share and hands each to the installed shareSheet as a
 * Request. The two link shares go straight through OpenChooser. The help request runs as a
 * sequence instead: it captures the screen to a file in the cache folder, then sends a request
 * that carries the file's path.
 */
#include "rewards/NativeShareWrapper.h"

#include <system_error>

#include "engine/Log.h"
#include "engine/Platform.h"
#include "progress/Global.h"
#include "services/AnalyticsManager.h"
#include "services/GameConfig.h"
#include "shell/SoundManager.h"

NativeShareWrapper* NativeShareWrapper::instance = nullptr;
std::function<void(const NativeShareWrapper::Request&)> NativeShareWrapper::shareSheet;

void NativeShareWrapper::Awake() {
  if (!instance) instance = this;
}

void NativeShareWrapper::OnDestroy() {
  if (instance == this) instance = nullptr;
}

std::string NativeShareWrapper::AskForHelpText(int levelCounter, const std::string& stageName,
                                               const std::string& link) {
  return "Help me solve Level " + std::to_string(levelCounter) + " in Stage " + stageName + ", " + link;
}

std::string NativeShareWrapper::RecommendText(const std::string& link) {
  return "This game is absolutely addictive, join me " + link;
}

std::string NativeShareWrapper::MultiplayerText(const std::string& link) {
  return "Let's play Quibbly, Trivia challenge mode. It is real fun!" + link;
}

std::string NativeShareWrapper::StoreLink() {
  const GameConfig& config = GameConfig::Get();
  return config.LinkForDevice(config.StorePageLink());
}

std::filesystem::path NativeShareWrapper::CacheDir() {
  const std::filesystem::path& data = qe::Platform::Get().dataDir;
  if (!data.empty()) return data / "cache";
  std::error_code ec;
  // Given an error code, temp_directory_path returns an empty path on failure instead of throwing,
  // which leaves the relative folder "quibbly".
  return std::filesystem::temp_directory_path(ec) / "quibbly";
}

void NativeShareWrapper::ShareScreenshotwithText() {
  PlayButtonSound();
  AnalyticsManager::LogEvent("Social", "AskFriend", 0);
  StartSequence(CaptureAndShare(), "capture");
}

void NativeShareWrapper::ShareLink() {
  PlayButtonSound();
  OpenChooser(RecommendText(StoreLink()));
  AnalyticsManager::LogEvent("Share_button", "", 0);
}

void NativeShareWrapper::ShareMultiplayerLink() {
  PlayButtonSound();
  OpenChooser(MultiplayerText(StoreLink()));
}

qe::Sequence NativeShareWrapper::CaptureAndShare() {
  // The capture waits for the end of the frame, so that the picture holds everything the frame
  // draws.
  co_await qe::EndOfFrame();
  std::filesystem::path file = ScreenshotPath();
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  // A failed capture ends the sequence, so no help request goes out without its picture.
  if (!qe::Platform::Get().CaptureScreenshot(file)) {
    qe::LogWarning("share: the screenshot could not be written to " + file.string());
    co_return;
  }
  // The progress has to be loaded before the stage and level are read for the text.
  Global::EnsureLoaded();
  // A stage outside 0 to MAX_STAGES - 1 falls back to 0, since it indexes both levelNumber and
  // stageNames below.
  int stage = Global::stageNumber >= 0 && Global::stageNumber < Global::MAX_STAGES ? Global::stageNumber : 0;
  Request r{kAskSubject, AskForHelpText(Global::levelNumber[stage], Global::stageNames[stage], StoreLink()), file};
  // Calling an empty std::function throws, so without an installed sheet the screenshot simply
  // stays in the cache folder.
  if (shareSheet) shareSheet(r);
}

void NativeShareWrapper::OpenChooser(const std::string& text) {
  if (shareSheet) shareSheet(Request{GameConfig::Get().productName(), text, {}});
  else qe::LogInfo("share: no share sheet for \"" + text + "\"");
}

void NativeShareWrapper::PlayButtonSound() {
  if (SoundManager::instance) SoundManager::instance->PlayButtonSound();
}
