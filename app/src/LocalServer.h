#pragma once
// The embedded default: when the configured server is on this machine and does
// not answer, the game starts one of its own (quibbly-server --local, a SQLite
// file in the data folder, exiting after 10 idle minutes). A lock file makes
// two windows started together share one server.
#include <filesystem>
#include <string>

class LocalServer {
 public:
  static constexpr double kProbeSeconds = 0.3;  // an answer to /healthz within this: it runs
  static constexpr double kStartSeconds = 3;    // how long a started server may take to answer
  static constexpr int kExitIdleSeconds = 600;

  // Makes sure a server answers at `url` (http://127.0.0.1:PORT). Starts one
  // when none does; returns false (logged) when none could be had, and the
  // game then plays offline.
  static bool Ensure(const std::string& url, const std::filesystem::path& dataDir,
                     const std::filesystem::path& resources);
  // GET /healthz answered 200 within `seconds`.
  static bool Healthy(const std::string& url, double seconds);
  // The server program: beside the game's build folder, else on PATH; empty
  // when there is none.
  static std::string Binary();
};
