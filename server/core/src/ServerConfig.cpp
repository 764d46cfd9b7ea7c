/*
 * Reads the settings from a JSON file, starting from the defaults in ServerConfig and replacing
 * those the file names. An unreadable file, bad JSON, a wrong type or an out-of-range limit ends
 * in a runtime_error that names the path.
 */
#include "server/ServerConfig.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace qs {

ServerConfig ServerConfig::load(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read the server settings " + path);
  std::stringstream text;
  text << in.rdbuf();
  // With exceptions off, a syntax error yields a discarded value, tested on the next line.
  const nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) throw std::runtime_error(path + " is not a JSON object");
  ServerConfig c;
  try {
    const auto backend = doc.value("backend", nlohmann::json::object());
    // An absent key keeps the default; a key of the wrong type throws and is caught below.
    c.titleId = backend.value("titleId", c.titleId);
    c.backendSecretKey = backend.value("secretKey", c.backendSecretKey);
    c.reconcileDailyCap = backend.value("reconcileDailyCap", c.reconcileDailyCap);
    c.sessionTtlSeconds = backend.value("sessionTtlSeconds", c.sessionTtlSeconds);
    const auto rate = backend.value("rateLimit", nlohmann::json::object());
    c.rateLimitPerSecond = rate.value("perSecond", c.rateLimitPerSecond);
    c.rateLimitBurst = rate.value("burst", c.rateLimitBurst);
    const auto social = doc.value("social", nlohmann::json::object());
    c.socialAppId = social.value("appId", c.socialAppId);
    c.socialAppSecret = social.value("appSecret", c.socialAppSecret);
    c.socialTokenTtlSeconds = social.value("tokenTtlSeconds", c.socialTokenTtlSeconds);
  } catch (const nlohmann::json::exception& e) {
    throw std::runtime_error(path + ": " + e.what());
  }
  // A burst under 1 could never hold the whole token that RateLimiter::allow spends.
  if (c.reconcileDailyCap < 0 || c.sessionTtlSeconds <= 0 || c.rateLimitPerSecond <= 0 || c.rateLimitBurst < 1)
    throw std::runtime_error(path + ": a limit is out of range");
  return c;
}

}  // namespace qs
