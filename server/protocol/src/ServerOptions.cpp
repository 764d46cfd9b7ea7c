/*
 * Turns command line arguments into a ServerOptions value, checking each option as it is read.
 * parseServerOptions() goes from left to right, so a repeated option with a value replaces the
 * earlier one. Bad input leaves as std::invalid_argument, whereas parseListenAddress() answers
 * with nullopt and leaves the message to its caller.
 */
#include "server/protocol/ServerOptions.h"

#include <charconv>
#include <stdexcept>

namespace qs {
namespace {

// Accepts the text only if from_chars uses all of it and the value lies in min..max. "12x" stops
// at the x and is refused, as are a leading space or '+'.
template <class T>
T number(const std::string& option, const std::string& text, T min, T max) {
  T value{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < min || value > max)
    throw std::invalid_argument(option + ": not a number in range: " + text);
  return value;
}

std::vector<std::string> splitList(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    // Empty items are dropped: "rooms,,gs" gives rooms and gs.
    if (end > start) out.push_back(text.substr(start, end - start));
    // When the last item ends at text.size(), start becomes one more than that and ends the loop.
    start = end + 1;
  }
  return out;
}

}  // namespace

std::optional<ListenAddress> parseListenAddress(std::string_view text) {
  ListenAddress out;
  std::string_view portText;
  // Brackets keep the colons of an IPv6 host apart from the one before the port: in "[::1]:80" the
  // ']' is at 4, the ':' at 5, and the port starts at 6.
  if (!text.empty() && text.front() == '[') {
    const size_t close = text.find(']');
    if (close == std::string_view::npos || close + 1 >= text.size() || text[close + 1] != ':') return std::nullopt;
    out.host = std::string(text.substr(1, close - 1));
    portText = text.substr(close + 2);
  } else {
    const size_t colon = text.rfind(':');
    // Without brackets a second colon is refused, since the host's end would be unclear.
    if (colon == std::string_view::npos || text.find(':') != colon) return std::nullopt;
    out.host = std::string(text.substr(0, colon));
    portText = text.substr(colon + 1);
  }
  // Wider than the port itself, so that 70000 is read in full and refused by the range check
  // instead of wrapping. Port 0 is accepted.
  unsigned port = 0;
  auto [end, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
  if (out.host.empty() || portText.empty() || ec != std::errc() || end != portText.data() + portText.size() ||
      port > 65535)
    return std::nullopt;
  out.port = static_cast<uint16_t>(port);
  return out;
}

ServerOptions parseServerOptions(const std::vector<std::string>& args) {
  ServerOptions o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Moves i on to the option's value, so a branch must call it just once. The next argument is
    // taken as it is, even one starting with "--". a still refers to the option's name afterwards,
    // for use in messages.
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw std::invalid_argument(a + " needs a value");
      return args[++i];
    };
    if (a == "--listen") {
      auto listen = parseListenAddress(value());
      if (!listen) throw std::invalid_argument("--listen: expected HOST:PORT");
      o.listen = *listen;
    } else if (a == "--db") {
      o.db = value();
      // Only the prefix is checked here, not whether the database can be reached.
      if (o.db.rfind("sqlite:", 0) != 0 && o.db.rfind("postgresql://", 0) != 0 && o.db.rfind("postgres://", 0) != 0)
        throw std::invalid_argument("--db: expected sqlite:PATH or postgresql://...");
    } else if (a == "--threads") {
      o.threads = number<int>(a, value(), 1, 256);
    } else if (a == "--db-pool") {
      o.dbPool = number<int>(a, value(), 1, 256);
    } else if (a == "--time-scale") {
      const std::string& v = value();
      // stod throws on text that is no number or is out of range, and the throw below joins it, so
      // all these cases end in one message.
      try {
        size_t used = 0;
        o.timeScale = std::stod(v, &used);
        // used differs from the size when text follows the number, as in "2x". Writing !(x > 0)
        // instead of x <= 0 also refuses NaN.
        if (used != v.size() || !(o.timeScale > 0) || o.timeScale > 10000) throw std::invalid_argument("");
      } catch (const std::exception&) {
        throw std::invalid_argument("--time-scale: expected a positive number");
      }
    } else if (a == "--test-endpoints") {
      o.testEndpoints = true;
    } else if (a == "--exit-idle") {
      o.exitIdleSeconds = number<int>(a, value(), 0, 100000000);
    } else if (a == "--player-ttl-ms") {
      o.playerTtlMs = number<int>(a, value(), 0, 600000);
    } else if (a == "--pong-wait-ms") {
      o.pongWaitMs = number<int>(a, value(), 100, 600000);
    } else if (a == "--max-rooms") {
      o.maxRooms = number<int>(a, value(), 0, 10000000);
    } else if (a == "--redis") {
      o.redis = value();
      // "unix:" alone is 5 characters, so a longer text means there is a path.
      if (o.redis.rfind("unix:", 0) != 0 || o.redis.size() <= 5)
        throw std::invalid_argument("--redis: expected unix:/path/to/redis.sock");
    } else if (a == "--node-id") {
      o.nodeId = value();
      // The empty case needs its own test, because find_first_not_of finds nothing wrong in an
      // empty text.
      if (o.nodeId.empty() || o.nodeId.size() > 16 ||
          o.nodeId.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789") != std::string::npos)
        throw std::invalid_argument("--node-id: 1..16 of a-z 0-9");
    } else if (a == "--public-url") {
      o.publicUrl = value();
      if (o.publicUrl.rfind("ws://", 0) != 0 && o.publicUrl.rfind("wss://", 0) != 0)
        throw std::invalid_argument("--public-url: expected ws://HOST:PORT/rooms or wss://…");
    } else if (a == "--local") {
      o.local = true;
    } else if (a == "--config") {
      o.config = value();
    } else if (a == "--resources") {
      o.resources = value();
    } else if (a == "--roles") {
      // Role names are not checked here, so an unknown one passes through.
      o.roles = splitList(value());
    } else if (a == "--help" || a == "-h") {
      // Help ends the parse with the same exception type as a bad option.
      throw std::invalid_argument("");
    } else {
      throw std::invalid_argument("unknown option " + a);
    }
  }
  return o;
}

// Written by hand, so an option added to parseServerOptions() has to be added here too.
std::string serverUsage() {
  return "usage: quibbly-server [--listen HOST:PORT] [--db sqlite:PATH|postgresql://...] [--threads N]\n"
         "                      [--db-pool N] [--time-scale S] [--test-endpoints] [--exit-idle SECONDS]\n"
         "                      [--local] [--config FILE] [--resources DIR] [--roles rooms,backend,social,gs]\n"
         "                      [--player-ttl-ms MS] [--pong-wait-ms MS] [--max-rooms N]\n"
         "                      [--redis unix:PATH] [--node-id ID] [--public-url ws://HOST:PORT/rooms]\n";
}

}  // namespace qs
