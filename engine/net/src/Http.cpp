/*
 * Turns a request into a coroutine on the network worker: Send moves the request, poster and
 * callback into Run, which awaits Perform and posts the outcome. Perform parses the URL once, then
 * repeats Attempt with a timed wait in between until the answer is final or the delays run out.
 * Failures travel as a response with status 0 and a text in `error`, so the retry test needs only
 * the status. Each try opens its own connection and closes it afterwards.
 */
#include <utility>  // before Asio (GCC 12, Boost 1.74)

#include "engine/net/Http.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <random>
#include <strings.h>

#include "Worker.h"
#include "engine/net/Url.h"

namespace qe::net {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

std::chrono::milliseconds Ms(double seconds) {
  return std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
}

// A delay of 2 s with jitter 0.2 becomes 1.6 to 2.4 s. The generator is seeded once per thread and
// needs no lock.
double Jittered(double delay, double jitter) {
  static thread_local std::mt19937 rng{std::random_device{}()};
  std::uniform_real_distribution<double> f(1 - jitter, 1 + jitter);
  return delay * f(rng);
}

// One try: connect, write, read. Never throws for network failures.
asio::awaitable<HttpResponse> Attempt(const HttpRequest& r, const Url& url) {
  HttpResponse out;
  auto ex = co_await asio::this_coro::executor;
  beast::error_code ec;
  // Each await through `with` puts its outcome in `ec` instead of throwing, and overwrites the
  // previous one, so `ec` must be checked before the next await.
  auto with = asio::redirect_error(asio::use_awaitable, ec);
  tcp::resolver resolver(ex);
  beast::tcp_stream stream(ex);
  auto hosts = co_await resolver.async_resolve(url.host, url.port, with);
  if (ec) {
    out.error = "cannot resolve " + url.host + ": " + ec.message();
    co_return out;
  }
  stream.expires_after(Ms(r.connectTimeout));
  co_await stream.async_connect(hosts, with);
  if (ec) {
    out.error = "cannot connect to " + url.HostHeader() + ": " +
                (ec == beast::error::timeout ? std::string("timed out") : ec.message());
    co_return out;
  }
  http::request<http::string_body> req;
  req.method_string(r.method);
  req.target(url.target);
  req.version(11);
  req.set(http::field::host, url.HostHeader());
  req.set(http::field::user_agent, "quibbly/" QUIBBLY_APP_VERSION);
  bool hasType = false;
  for (const auto& [name, value] : r.headers) {
    req.insert(name, value);
    if (strcasecmp(name.c_str(), "Content-Type") == 0) hasType = true;
  }
  // An empty POST or PUT comes in here too, so that prepare_payload announces a length of 0.
  if (!r.body.empty() || r.method == "POST" || r.method == "PUT") {
    if (!hasType) req.set(http::field::content_type, "application/json");
    req.body() = r.body;
    req.prepare_payload();
  }
  // Replaces the connect deadline with a single one for write, header and body together; progress
  // does not extend it.
  stream.expires_after(Ms(r.timeout));
  co_await http::async_write(stream, req, with);
  beast::flat_buffer buffer;
  http::response_parser<http::string_body> parser;
  parser.body_limit(Http::kMaxBody);
  if (!ec) co_await http::async_read_header(stream, buffer, parser, with);
  // The parser's own body limit is not enforced on this Boost: check the
  // announced length before reading, and the read length after.
  if (!ec && parser.content_length() && *parser.content_length() > Http::kMaxBody) ec = http::error::body_limit;
  if (!ec && !parser.is_done()) co_await http::async_read(stream, buffer, parser, with);
  if (!ec && parser.get().body().size() > Http::kMaxBody) ec = http::error::body_limit;
  // Status is still 0 here even if the header arrived, so an answer broken off midway counts as
  // none and may be retried.
  if (ec) {
    out.error = ec == beast::error::timeout ? "no answer within " + std::to_string(int(r.timeout)) + " s"
                                            : "request failed: " + ec.message();
    co_return out;
  }
  auto& res = parser.get();
  out.status = res.result_int();
  out.body = std::move(res.body());
  for (const auto& f : res) out.headers.emplace_back(std::string(f.name_string()), std::string(f.value()));
  beast::error_code ignored;
  stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
  co_return out;
}

asio::awaitable<HttpResponse> Perform(const HttpRequest& r) {
  HttpResponse res;
  std::string why;
  std::optional<Url> url = Url::Parse(r.url, &why);
  // Leaves before the first try, so `attempts` stays 0 and no delay is spent.
  if (!url || url->scheme != "http") {
    res.error = url ? "not an http:// address: " + r.url : "bad address '" + r.url + "': " + why;
    co_return res;
  }
  auto ex = co_await asio::this_coro::executor;
  for (size_t attempt = 0;; ++attempt) {
    res = co_await Attempt(r, *url);
    res.attempts = int(attempt + 1);
    // With two delays, tries 0 and 1 may wait and try 2 ends the loop: three at most, and the last
    // response is returned even if it is a 503.
    if (!Http::Retryable(res) || attempt >= r.retryDelays.size()) break;
    asio::steady_timer timer(ex, Ms(Jittered(r.retryDelays[attempt], r.jitter)));
    beast::error_code ec;
    co_await timer.async_wait(asio::redirect_error(asio::use_awaitable, ec));
  }
  co_return res;
}

// Takes its arguments by value because the coroutine outlives Send; Perform and Attempt only refer
// to the request held in this frame.
asio::awaitable<void> Run(HttpRequest r, Poster poster, Http::Done done) {
  HttpResponse res;
  try {
    res = co_await Perform(r);
  } catch (const std::exception& e) {
    // Allocation failures and the like: the caller still hears, once.
    res = HttpResponse{};
    res.error = std::string("request failed: ") + e.what();
  }
  poster([done = std::move(done), res = std::move(res)]() mutable { done(std::move(res)); });
}

}  // namespace

// Comparing sizes first keeps "Content" from matching "Content-Type".
std::string HttpResponse::Header(std::string_view name) const {
  for (const auto& [n, v] : headers)
    if (n.size() == name.size() && strncasecmp(n.data(), name.data(), n.size()) == 0) return v;
  return {};
}

bool Http::Retryable(const HttpResponse& r) {
  return r.status == 0 || r.status == 429 || r.status == 502 || r.status == 503 || r.status == 504;
}

void Http::Send(HttpRequest request, Poster poster, Done done) {
  // An exception that leaves Run, such as one from the poster, is dropped by the empty handler.
  asio::co_spawn(Worker::Get().Context(), Run(std::move(request), std::move(poster), std::move(done)),
                 [](std::exception_ptr) {});
}

}  // namespace qe::net
