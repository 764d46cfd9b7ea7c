#pragma once
// Facts and services of the device the game runs on. Backends install the
// hooks (links, quit, screen capture, clipboard); the rest is common.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace qe {

class Platform {
 public:
  static Platform& Get();

  std::string appVersion = QUIBBLY_APP_VERSION;
  std::string packageIdentifier = "com.quibbly.game";
  std::filesystem::path dataDir;  // where the device identifier is kept

  // A stable random identifier of this installation, created on first use.
  std::string DeviceIdentifier();
  // Takes another installation's identifier (a restored backup) and keeps it;
  // false, with nothing changed, for one that is not 32 hex digits.
  bool SetDeviceIdentifier(const std::string& id);

  // Reachability: a forced value (setting or `set network`), else whether any
  // non-loopback network interface is up.
  bool IsNetworkReachable() const;
  void ForceNetwork(std::optional<bool> v) { forcedNetwork_ = v; }
  std::optional<bool> forcedNetwork() const { return forcedNetwork_; }

  // Hooks set by the backend; each logs and does nothing when unset.
  std::function<bool(const std::string& url)> openUrl;
  std::function<void()> quit;
  std::function<bool(const std::filesystem::path& png)> captureScreen;
  std::function<bool(const std::string& text)> setClipboard;

  bool OpenURL(const std::string& url);
  void Quit();
  bool CaptureScreenshot(const std::filesystem::path& png);
  bool SetClipboardText(const std::string& text);

 private:
  std::optional<bool> forcedNetwork_;
  std::string deviceId_;
};

}  // namespace qe
