/*
 * A small blocking HTTP client for tests that opens a new connection for each call. get() and
 * post() add the bearer token and go through request(), which turns failures into status 0 and
 * does not throw for them. HttpResult then reads the body as JSON or picks out the error code.
 * raw() skips HTTP altogether and sends the given bytes as they are.
 */
#include "online/TestHttp.h"

#include <utility>  // before Asio: GCC 12 + Boost 1.74
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <cctype>
#include <chrono>

namespace qtest {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

nlohmann::json HttpResult::json() const {
  auto doc = nlohmann::json::parse(body, nullptr, false);
  // A body that does not parse becomes null, so a caller can compare it without catching anything.
  return doc.is_discarded() ? nlohmann::json() : doc;
}

std::string HttpResult::errorCode() const {
  const auto doc = json();
  // The body {"error":{"code":"bad_json"}} gives "bad_json"; a body of another shape gives an
  // empty string.
  if (doc.is_object() && doc.contains("error") && doc["error"].is_object() && doc["error"].contains("code"))
    return doc["error"]["code"].get<std::string>();
  return "";
}

HttpResult TestHttp::request(const std::string& method, const std::string& target, const std::string& body,
                             const Headers& headers) const {
  HttpResult out;
  try {
    asio::io_context io;
    beast::tcp_stream stream(io);
    stream.expires_after(std::chrono::seconds(30));
    stream.connect(tcp::endpoint(asio::ip::make_address(host_), port_));
    http::request<http::string_body> req(http::string_to_verb(method), target, 11);
    req.set(http::field::host, host_ + ":" + std::to_string(port_));
    if (!body.empty()) req.set(http::field::content_type, "application/json");
    // set() replaces a field, so a caller's Content-Type wins over the JSON default above.
    for (const auto& [name, value] : headers) req.set(name, value);
    req.body() = body;
    // Derives Content-Length from the body, so it has to come after the body is assigned.
    req.prepare_payload();
    http::write(stream, req);
    beast::flat_buffer buffer;
    http::response_parser<http::string_body> parser;
    // Raised to 64 MB, since Beast's own limit for a response body is lower.
    parser.body_limit(64 * 1024 * 1024);
    http::read(stream, buffer, parser);
    const auto& res = parser.get();
    out.status = static_cast<int>(res.result_int());
    out.body = res.body();
    for (const auto& field : res) {
      std::string name(field.name_string());
      // Lower-case names let callers look up "location" however the server spells it. The cast
      // matters because tolower is undefined for negative values. Of repeated headers, the last
      // one is kept.
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      out.headers[name] = std::string(field.value());
    }
    beast::error_code ec;
    // With an error code, a connection the server has already closed does not turn a good answer
    // into status 0.
    stream.socket().shutdown(tcp::socket::shutdown_both, ec);
  } catch (const std::exception&) {
    // Set again because the exception may come after the real status was stored.
    out.status = 0;
  }
  return out;
}

HttpResult TestHttp::get(const std::string& target, const std::string& token) const {
  Headers h;
  // An empty token sends no Authorization header, which is how a test makes an anonymous call.
  if (!token.empty()) h.emplace_back("Authorization", "Bearer " + token);
  return request("GET", target, "", h);
}

HttpResult TestHttp::post(const std::string& target, const nlohmann::json& body, const std::string& token) const {
  Headers h;
  if (!token.empty()) h.emplace_back("Authorization", "Bearer " + token);
  return request("POST", target, body.dump(), h);
}

std::string TestHttp::raw(const std::string& bytes, int timeoutMs) const {
  std::string answer;
  try {
    asio::io_context io;
    beast::tcp_stream stream(io);
    stream.expires_after(std::chrono::milliseconds(timeoutMs));
    stream.connect(tcp::endpoint(asio::ip::make_address(host_), port_));
    beast::error_code ec;
    // A write error does not end the call: the server may have answered and closed before taking
    // all the bytes, and the loop still collects that answer.
    asio::write(stream.socket(), asio::buffer(bytes), ec);
    char buf[4096];
    for (;;) {
      stream.expires_after(std::chrono::milliseconds(timeoutMs));
      const size_t n = stream.read_some(asio::buffer(buf), ec);
      // The end of the stream is reported as an error too, so this is the normal way out.
      if (ec) break;
      answer.append(buf, n);
    }
  } catch (const std::exception&) {
  }
  return answer;
}

}  // namespace qtest
