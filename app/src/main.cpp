// quibbly: starts the game windowed (default) or headless, optionally driven by
// a script. Settings live in the data folder; the quit path saves them.
#include <cstdio>
#include <iostream>
#include <optional>
#include <sstream>

#include "InstanceLock.h"
#include "LocalServer.h"
#include "Options.h"
#include "engine/AudioDevice.h"
#include "engine/Clock.h"
#include "engine/FileText.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/SettingsStore.h"
#include "engine/headless/HeadlessRunner.h"
#include "engine/headless/ScriptDriver.h"
#include "engine/net/Net.h"
#include "engine/sdl/SdlAudioDevice.h"
#include "engine/sdl/SdlWindow.h"
#include "progress/Global.h"
#include "scene/DriverHooks.h"
#include "scene/GameScene.h"
#include "scene/PreviewScene.h"
#include "scene/StartScene.h"
#include "services/AdManager.h"
#include "services/BackendManager.h"
#include "services/RoomClient.h"
#include "services/WebSocketRoomTransport.h"
#include "services/GameConfig.h"
#include "services/GameServicesClient.h"
#include "services/SocialClient.h"
#include "services/SocialToken.h"

namespace {

// The --now moment, or false with the reason printed.
bool ParseNow(const Options& o, std::optional<qe::LocalDateTime>& now) {
  if (o.now.empty()) return true;
  qe::LocalDateTime t;
  if (!qe::Clock::ParseIso(o.now.c_str(), t)) {
    std::fprintf(stderr, "quibbly: --now needs YYYY-MM-DDTHH:MM:SS in the years %d to %d, not '%s'\n",
                 qe::Clock::kFirstYear, qe::Clock::kLastYear, o.now.c_str());
    return false;
  }
  now = t;
  return true;
}

bool ApplyStartOptions(const Options& o, const std::optional<qe::LocalDateTime>& now, qe::Scene& scene,
                       qe::SettingsStore& store) {
  if (o.seed) qe::Random::Shared().Seed(*o.seed);
  if (now) scene.clock().SetNow(*now);
  if (!o.prefs.empty()) {
    std::string err;
    if (!store.LoadJsonFile(o.prefs, &err)) {
      std::fprintf(stderr, "quibbly: --prefs: %s\n", err.c_str());
      return false;
    }
  }
  return true;
}

// The online services: where they are (--server over the configuration),
// whether they are wanted at all (--offline, services.server.mode "off"), and
// who is logged in.
void ConfigureOnline(const Options& o, qe::Scene& scene, const std::filesystem::path& dataDir) {
  const GameConfig& config = GameConfig::Get();
  const std::string mode = config.String("services.server.mode", "auto");
  bool offline = o.offline || mode == "off";
  std::string url = !o.server.empty() ? o.server : config.String("services.backend.url");
  // The embedded default: a window (or mode "local") starts a server on this
  // machine when the configured one is here and not running. Scripted runs
  // name their server, or play without one.
  if (!offline && o.server.empty() && ((mode == "auto" && !o.headless) || mode == "local"))
    LocalServer::Ensure(url, dataDir, qe::Resources::DefaultRoot());
  BackendManager& backend = BackendManager::Get();
  backend.hooks.now = [&scene] { return scene.clock().realtimeSinceStartup(); };
  backend.Configure(offline ? "" : url, config.String("services.backend.titleId"), scene.Poster());
  SocialClient& social = SocialClient::Get();
  social.openBrowser = [](const std::string& link) { return qe::Platform::Get().OpenURL(link); };
  social.Configure(offline ? "" : url, config.String("services.social.appId", "000000000000000"), dataDir,
                   scene.Poster());
  if (!offline) backend.SetSocialToken(social.AccessToken().accessToken);
  if (!offline && !url.empty()) {
    // The room service sits beside the backend; its token is the backend session
    // or a guest session from the device sign-in.
    RoomAuth::Get().Configure(url, config.String("services.backend.titleId"), scene.Poster());
    // The game services sit beside them too, signed in with the same sessions.
    GameServicesClient::Get().Configure(url, config.String("services.backend.titleId"), scene.Poster());
    RoomClient::defaultUrl = RoomAuth::RoomsUrl(url);
    RoomClient::makeTransport = [poster = scene.Poster()] {
      return std::make_unique<WebSocketRoomTransport>(poster, [](auto done) { RoomAuth::Get().Token(std::move(done)); });
    };
  }
}

// The window's last place, size and fullscreen state, kept with the settings.
constexpr const char* kWindowKeys[] = {"window.x", "window.y", "window.width", "window.height", "window.fullscreen"};

qe::WindowGeometry StoredWindowGeometry(const qe::SettingsStore& store) {
  qe::WindowGeometry g;
  if (!store.HasKey(kWindowKeys[2])) return g;
  g.placed = store.HasKey(kWindowKeys[0]);
  g.x = store.GetInt(kWindowKeys[0]);
  g.y = store.GetInt(kWindowKeys[1]);
  g.width = store.GetInt(kWindowKeys[2]);
  g.height = store.GetInt(kWindowKeys[3]);
  g.fullscreen = store.GetInt(kWindowKeys[4]) == 1;
  return g;
}

void KeepWindowGeometry(qe::SettingsStore& store, const qe::WindowGeometry& g) {
  if (!g.placed || g.width <= 0 || g.height <= 0) return;
  store.SetInt(kWindowKeys[0], g.x);
  store.SetInt(kWindowKeys[1], g.y);
  store.SetInt(kWindowKeys[2], g.width);
  store.SetInt(kWindowKeys[3], g.height);
  store.SetInt(kWindowKeys[4], g.fullscreen ? 1 : 0);
}

int RunHeadless(const Options& o, qe::Scene& scene, const qe::Resources& res,
                qe::SettingsStore& store, const std::function<void()>& quitPath) {
  qe::HeadlessRunner runner(scene, res, o.width > 0 ? o.width : 720, o.height > 0 ? o.height : 1280);
  runner.SetRealtime(o.realtime);
  if (o.script.empty()) {
    runner.Frames(o.maxFrames > 0 ? o.maxFrames : 1);
    quitPath();
    return 0;
  }
  qe::ScriptDriver::Hooks hooks;
  hooks.quit = quitPath;
  hooks.state = [&scene] { return GameStateReport(scene); };
  hooks.target = GameTarget;
  hooks.set = [](const std::string& what, const std::string& value, std::string& why) {
    if (what != "video") return what == "network";
    AdManager::Get().SetVideoAvailable(value == "on");
    return true;
  };
  qe::ScriptDriver driver(runner, &store, hooks, std::cout, std::cerr);
  if (o.script == "-") return driver.Run(std::cin, "stdin");
  std::string why;
  std::optional<std::string> text = qe::ReadFileText(o.script, &why);
  if (!text) {
    std::fprintf(stderr, "quibbly: cannot read the script %s\n", why.c_str());
    return 2;
  }
  std::istringstream in(*text);
  return driver.Run(in, o.script);
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  std::string error;
  if (!o.Parse(argc, argv, error)) {
    std::fprintf(stderr, "quibbly: %s\n%s", error.c_str(), Options::Usage());
    return 2;
  }
  if (o.help) {
    std::fputs(Options::Usage(), stdout);
    return 0;
  }
  if (o.version) {
    std::printf("quibbly %s\n", QUIBBLY_APP_VERSION);
    return 0;
  }
  // A bad command line is refused before the data folder is touched or locked.
  std::optional<qe::LocalDateTime> now;
  if (!ParseNow(o, now)) return 2;
  auto dataDir = qe::SettingsStore::DefaultDataDir(o.dataDir);
  qe::Platform::Get().dataDir = dataDir;
  // Before the store opens: two games on one store would undo each other's saves.
  InstanceLock lock;
  if (std::string why; !lock.Acquire(dataDir, !o.headless, why)) {
    std::fprintf(stderr, "quibbly: %s\n", why.c_str());
    return 1;
  }
  qe::SettingsStore store(dataDir / qe::SettingsStore::kFileName);
  qe::Resources resources(qe::Resources::DefaultRoot());
  qe::Scene scene;
  // The network worker stops before the scene it posts to goes away.
  struct NetworkStop {
    ~NetworkStop() { qe::net::Shutdown(); }
  } networkStop;
  if (!ApplyStartOptions(o, now, scene, store)) return 2;
  Global::SetStore(&store);
  Global::now = [&scene] { return scene.clock().Now(); };
  AdManager::Get().SetVideoAvailable(store.GetInt("videoAdsAvailable", 0) == 1);
  if (o.preview > 0) {
    std::string why;
    if (!BuildPreviewScene(scene, o.preview, why)) {
      std::fprintf(stderr, "quibbly: --preview %d: %s\n", o.preview, why.c_str());
      return 1;
    }
  } else {
    ConfigureOnline(o, scene, dataDir);
    BuildStartScene(scene, resources, [&scene, &resources] { BuildGameScene(scene, resources); });
  }

  bool saved = false;
  qe::SdlWindow* shown = nullptr;  // the window, once there is one: its place is kept too
  auto quitPath = [&] {
    if (saved) return;
    saved = true;
    Global::SaveData();
    if (shown) KeepWindowGeometry(store, shown->Geometry());
    store.Save();
  };
  if (o.headless) return RunHeadless(o, scene, resources, store, quitPath);

  qe::WindowOptions wo;
  wo.width = o.width;
  wo.height = o.height;
  wo.software = o.software;
  wo.maxFrames = o.maxFrames;
  if (o.width == 0) wo.geometry = StoredWindowGeometry(store);  // --window wins over the last place
  wo.wantsRaise = InstanceLock::TakeRaiseRequest;
  // The sound opens once the first frame shows (the mixer and its codecs take a
  // while to load); nothing plays before the scene's first step anyway.
  wo.afterFirstFrame = [] { qe::AudioDevice::Install(qe::SdlAudioDevice::Open()); };
  qe::SdlWindow window(scene, resources, wo);
  if (!window.ok()) {
    std::fprintf(stderr, "quibbly: cannot open a window (%s); try --headless\n",
                 window.error().c_str());
    return 1;
  }
  shown = &window;
  int code = window.Run(quitPath);
  qe::SdlAudioDevice::UninstallLeavingOpen();  // the process ends: no need to wait for the mixer to close
  return code;
}
