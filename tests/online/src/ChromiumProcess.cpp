#include "online/ChromiumProcess.h"

#include <utility>  // before Asio: GCC 12 + Boost 1.74
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/core/detail/base64.hpp>
#include <boost/beast/websocket.hpp>

#include "online/ChildProcess.h"
#include "online/TestHttp.h"

#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <unistd.h>

namespace qtest {

namespace asio = boost::asio;
namespace beast = boost::beast;
using tcp = asio::ip::tcp;
using nlohmann::json;

// Runs a headless Chromium and drives one page of it over the DevTools WebSocket. The constructor
// starts the browser, learns its port from the profile, finds the page's socket address and
// connects. After that everything goes through call, which sends one numbered command and reads
// until its answer comes; eval, waitFor, navigate, submit and screenshot build on it. Commands are
// strictly one at a time, and failures surface as exceptions, except in waitFor, which turns
// runtime errors into further tries.
struct ChromiumProcess::Connection {
  // Declared before the stream, which is built on it and must be destroyed first.
  asio::io_context io;
  beast::websocket::stream<beast::tcp_stream> ws{io};
};

// An empty result means that neither path holds an executable file.
std::string ChromiumProcess::binary() {
  for (const char* p : {"/usr/bin/chromium", "/usr/bin/chromium-browser"})
    if (access(p, X_OK) == 0) return p;
  return "";
}

ChromiumProcess::ChromiumProcess(int width, int height) : dir_("quibbly-chromium") {
  const std::string bin = binary();
  if (bin.empty()) throw std::runtime_error("chromium is not installed");
  // Debugging port 0 lets the browser choose a free port, and the private profile keeps runs
  // apart. Chromium bypasses a proxy for loopback addresses, so pages served on this machine load
  // while other requests are sent to the proxy address given here.
  pid_ = ChildProcess::spawn({bin, "--headless=new", "--no-sandbox", "--disable-gpu", "--no-first-run",
                              "--no-default-browser-check", "--disable-extensions", "--disable-background-networking",
                              "--disable-component-update", "--disable-sync", "--disable-default-apps",
                              "--disable-domain-reliability", "--disable-client-side-phishing-detection", "--no-pings",
                              "--proxy-server=http://127.0.0.1:9", "--hide-scrollbars", "--force-device-scale-factor=1",
                              "--window-size=" + std::to_string(width) + "," + std::to_string(height),
                              "--remote-debugging-address=127.0.0.1", "--remote-debugging-port=0",
                              "--user-data-dir=" + dir_.file("profile"), "about:blank"},
                             -1, -1, dir_.file("chromium.log"));
  // The browser writes its DevTools port into the profile once it listens.
  int port = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (port == 0) {
    std::ifstream f(dir_.file("profile/DevToolsActivePort"));
    // The file may be missing or still empty, in which case the read fails and the loop tries
    // again. Only the first value, the port, is needed.
    if (f >> port && port > 0) break;
    port = 0;
    if (std::chrono::steady_clock::now() > end) throw std::runtime_error("chromium did not start:\n" + log());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  std::string wsPath;
  // The port can be open before a page is listed, so this asks up to 50 times, 100 ms apart, for
  // about five seconds.
  for (int i = 0; i < 50 && wsPath.empty(); ++i) {
    const json list = TestHttp(static_cast<uint16_t>(port)).get("/json/list").json();
    if (list.is_array())
      for (const json& t : list)
        if (t.value("type", "") == "page") wsPath = t.value("webSocketDebuggerUrl", "");
    if (wsPath.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (wsPath.empty()) throw std::runtime_error("chromium has no page to drive:\n" + log());
  const std::string prefix = "ws://127.0.0.1:" + std::to_string(port);
  ws_ = std::make_unique<Connection>();
  // One deadline covers both the connect and the handshake.
  beast::get_lowest_layer(ws_->ws).expires_after(std::chrono::seconds(10));
  beast::get_lowest_layer(ws_->ws).connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
  // A screenshot arrives as a single base64 message, which can exceed Beast's default limit of 16
  // MiB.
  ws_->ws.read_message_max(64 * 1024 * 1024);
  // The handshake wants host and path separately. With port 40123 the prefix is 20 characters, and
  // what follows it in the address is the path.
  ws_->ws.handshake("127.0.0.1:" + std::to_string(port), wsPath.substr(prefix.size()));
  call("Page.enable");
  call("Runtime.enable");
}

ChromiumProcess::~ChromiumProcess() {
  if (ws_) {
    beast::error_code ec;
    // Drops the connection without a WebSocket closing handshake, since the browser is about to be
    // ended anyway.
    beast::get_lowest_layer(ws_->ws).close();
  }
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    // Allows five seconds after SIGTERM; then wait kills the browser. It has to be gone before its
    // profile directory can be removed.
    ChildProcess::wait(pid_, std::chrono::seconds(5));
  }
}

std::string ChromiumProcess::log() const {
  std::ifstream f(dir_.file("chromium.log"));
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Messages with another id, or none, are skipped, so events that arrive while waiting are lost to
// later callers. An error in the answer is thrown with the method's name.
json ChromiumProcess::call(const std::string& method, const json& params) {
  const int id = nextId_++;
  // Set once for the write and all the reads, so a steady stream of events cannot stretch the wait
  // beyond 20 seconds.
  beast::get_lowest_layer(ws_->ws).expires_after(std::chrono::seconds(20));
  ws_->ws.write(asio::buffer(json{{"id", id}, {"method", method}, {"params", params}}.dump()));
  for (;;) {  // events arrive in between; the answer carries the id
    beast::flat_buffer buffer;
    ws_->ws.read(buffer);
    const json message = json::parse(beast::buffers_to_string(buffer.data()), nullptr, false);
    if (!message.is_object() || message.value("id", 0) != id) continue;
    if (message.contains("error")) throw std::runtime_error(method + ": " + message["error"].dump());
    return message.value("result", json::object());
  }
}

// A promise is awaited and its result returned. An expression that yields undefined has no value
// in the answer and comes back as null.
json ChromiumProcess::eval(const std::string& expression) {
  const json r = call("Runtime.evaluate", {{"expression", expression}, {"returnByValue", true}, {"awaitPromise", true}});
  if (r.contains("exceptionDetails")) throw std::runtime_error("script failed: " + expression + "\n" + r.dump());
  return r["result"].value("value", json());
}

// The expression is forced to a boolean, so any truthy value counts. A script error is treated
// like a page in transition, so a mistyped expression ends as false after the full time. The limit
// is checked between tries, and a slow eval can overrun it.
bool ChromiumProcess::waitFor(const std::string& expression, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(long(seconds * 1000));
  while (std::chrono::steady_clock::now() < end) {
    try {
      if (eval("!!(" + expression + ")") == json(true)) return true;
    } catch (const std::runtime_error&) {
      // the page is between two documents
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

void ChromiumProcess::navigate(const std::string& url) {
  // Marks the old document's window. The new one lacks the mark, and without it the old page,
  // already complete, would pass the check below at once.
  eval("window.__quibblyOld = true");
  call("Page.navigate", {{"url", url}});
  if (!waitFor("!window.__quibblyOld && document.readyState === 'complete'", 15))
    throw std::runtime_error("the page did not load: " + url);
}

// For actions that make the page load another document, such as submitting a form. The mark works
// as in navigate, so an action that stays on the same page ends in an exception.
void ChromiumProcess::submit(const std::string& action) {
  eval("window.__quibblyOld = true");
  eval(action);
  if (!waitFor("!window.__quibblyOld && document.readyState === 'complete'", 15))
    throw std::runtime_error("no page came after: " + action);
}

void ChromiumProcess::screenshot(const std::string& pngPath) {
  const json r = call("Page.captureScreenshot", {{"format", "png"}, {"captureBeyondViewport", false}});
  const std::string data = r.value("data", "");
  // decoded_size is an upper bound that ignores padding: QQ== reserves 3 bytes but decodes to 1.
  // The resize below cuts the surplus, using the count of bytes written.
  std::string bytes(beast::detail::base64::decoded_size(data.size()), '\0');
  const auto n = beast::detail::base64::decode(bytes.data(), data.data(), data.size());
  bytes.resize(n.first);
  std::ofstream(pngPath, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

}  // namespace qtest
