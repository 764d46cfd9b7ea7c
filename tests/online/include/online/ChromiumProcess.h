#pragma once
// Headless Chromium (Debian's `chromium`) driven over its DevTools protocol,
// for tests of the web page as a person's browser shows it: navigate, run a
// line of script in the page, wait for a condition, take a screenshot. It has
// its own profile in a temp dir, talks to loopback only (every other address
// goes to a closed local proxy), and is stopped by its own pid.
#include "online/TempDir.h"

#include <nlohmann/json.hpp>

#include <sys/types.h>

#include <memory>
#include <string>

namespace qtest {

class ChromiumProcess {
 public:
  // The browser binary, or "" when it is not installed.
  static std::string binary();

  ChromiumProcess(int width = 1280, int height = 900);
  ~ChromiumProcess();
  ChromiumProcess(const ChromiumProcess&) = delete;
  ChromiumProcess& operator=(const ChromiumProcess&) = delete;

  // Loads a URL and waits (≤ 15 s) until the page has loaded.
  void navigate(const std::string& url);
  // The value of a script expression; throws with the page's error.
  nlohmann::json eval(const std::string& expression);
  // Polls the expression until it is true; false after `seconds`.
  bool waitFor(const std::string& expression, double seconds = 10);
  // Runs `action` (which starts a navigation: a click on a submit button)
  // and waits until a new page has loaded.
  void submit(const std::string& action);
  void screenshot(const std::string& pngPath);
  std::string url() { return eval("location.href"); }
  std::string log() const;

 private:
  nlohmann::json call(const std::string& method, const nlohmann::json& params = nlohmann::json::object());
  struct Connection;
  TempDir dir_;
  pid_t pid_ = -1;
  std::unique_ptr<Connection> ws_;
  int nextId_ = 1;
};

}  // namespace qtest
