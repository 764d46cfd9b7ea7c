/*
 * Gives the engine one shared access point to the host: a device id kept on disk, the network
 * state, and actions forwarded to installable callbacks. An action whose callback is not set does
 * nothing or returns false.
 */
#include "engine/Platform.h"

#include <ifaddrs.h>
#include <net/if.h>

#include <fstream>
#include <random>

#include "engine/Log.h"

namespace qe {

Platform& Platform::Get() {
  static Platform p;
  return p;
}

std::string Platform::DeviceIdentifier() {
  if (!deviceId_.empty()) return deviceId_;
  std::filesystem::path file = dataDir / "device-id";
  if (!dataDir.empty()) {
    std::ifstream in(file);
    std::getline(in, deviceId_);
  }
  // A missing, empty or cut-off file gives another length, so 32 new hex digits are drawn and,
  // when dataDir is set, written for the next run.
  if (deviceId_.size() != 32) {
    std::random_device rd;
    static const char* hex = "0123456789abcdef";
    deviceId_.clear();
    for (int i = 0; i < 32; ++i) deviceId_ += hex[rd() % 16];
    if (!dataDir.empty()) {
      std::ofstream out(file);
      out << deviceId_ << "\n";
    }
  }
  return deviceId_;
}

bool Platform::SetDeviceIdentifier(const std::string& id) {
  if (id.size() != 32 || id.find_first_not_of("0123456789abcdef") != std::string::npos) return false;
  deviceId_ = id;
  if (!dataDir.empty()) {
    std::ofstream out(dataDir / "device-id");
    out << deviceId_ << "\n";
  }
  return true;
}

// An interface counts when it is up, running, not loopback and has an IPv4 or IPv6 address;
// whether a remote host answers is not tested. A value in forcedNetwork_ replaces the check.
bool Platform::IsNetworkReachable() const {
  if (forcedNetwork_) return *forcedNetwork_;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  bool up = false;
  for (ifaddrs* a = list; a; a = a->ifa_next) {
    if (!a->ifa_addr || (a->ifa_flags & IFF_LOOPBACK) || !(a->ifa_flags & IFF_UP)) continue;
    if (!(a->ifa_flags & IFF_RUNNING)) continue;
    int fam = a->ifa_addr->sa_family;
    if (fam == AF_INET || fam == AF_INET6) up = true;
  }
  freeifaddrs(list);
  return up;
}

bool Platform::OpenURL(const std::string& url) {
  LogInfo("open link: " + url);
  return openUrl ? openUrl(url) : false;
}

void Platform::Quit() {
  if (quit) quit();
}

bool Platform::CaptureScreenshot(const std::filesystem::path& png) {
  if (!captureScreen) {
    LogWarning("screen capture is not available on this backend");
    return false;
  }
  return captureScreen(png);
}

bool Platform::SetClipboardText(const std::string& text) {
  return setClipboard ? setClipboard(text) : false;
}

}  // namespace qe
