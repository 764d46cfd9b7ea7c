// The HTTP layer: size limits, the read timeout, per-account rate limits,
// error bodies for routes that do not exist, and how the process ends.
#include "online/BackendSeed.h"
#include "online/ServerProcess.h"

#include <gtest/gtest.h>

#include <utility>  // before Asio: GCC 12 + Boost 1.74
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <chrono>
#include <thread>

namespace {

using nlohmann::json;

// The status code of a raw answer ("HTTP/1.1 431 …"), or 0.
int statusOf(const std::string& answer) {
  // The prefix "HTTP/1.1 " is 9 characters and the code 3 more, so 12 is the shortest answer
  // substr(9, 3) can read whole. An empty answer gives 0 and fails the comparison instead of
  // throwing.
  if (answer.size() < 12 || answer.rfind("HTTP/1.1 ", 0) != 0) return 0;
  return std::stoi(answer.substr(9, 3));
}

// Cuts at the first blank line and returns the rest as received, without undoing chunked encoding.
// With no blank line the result is empty, which then fails to parse as JSON.
std::string bodyOf(const std::string& answer) {
  const size_t at = answer.find("\r\n\r\n");
  return at == std::string::npos ? "" : answer.substr(at + 4);
}

TEST(HttpLimits, OversizedOrMalformedRequestsGetTheirStatusAndAJsonError) {
  qtest::ServerProcess server;
  const auto http = server.http();
  struct Case {
    const char* name;
    std::string request;
    int status;
    const char* code;
  };
  // 65 * 1024 is 66560 bytes, 1024 above the limit, and 10400 in hexadecimal: the chunk size
  // written by hand in the chunked case. Change both together.
  const std::string big(65 * 1024, 'x');
  // Connection: close lets raw() return as soon as the answer is complete instead of waiting out
  // its timeout. The declared-length case sends only two body bytes, so its 413 has to come from
  // the header alone.
  const std::vector<Case> cases = {
      {"header above 8 KB", "GET /healthz HTTP/1.1\r\nHost: x\r\nConnection: close\r\nX-Big: " + std::string(9000, 'a') + "\r\n\r\n", 431,
       "header_too_large"},
      {"body above 64 KB", "POST /v1/auth/device HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Length: " +
                               std::to_string(big.size()) + "\r\n\r\n" + big,
       413, "body_too_large"},
      {"declared length above 64 KB", "POST /v1/auth/device HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Length: 10000000\r\n\r\n{}",
       413, "body_too_large"},
      {"chunked body above 64 KB", "POST /v1/auth/device HTTP/1.1\r\nHost: x\r\nConnection: close\r\nTransfer-Encoding: chunked\r\n\r\n10400\r\n" +
                                       big + "\r\n0\r\n\r\n",
       413, "body_too_large"},
      {"not HTTP", "HELLO THERE\r\n\r\n", 400, "bad_request"},
      {"unknown route", "GET /v1/nothing HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 404, "not_found"},
      {"wrong method", "DELETE /v1/inventory HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 405, "method_not_allowed"},
      {"bad escape in the path", "GET /v1/%zz HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 400, "bad_request"},
      {"rooms before the room service", "GET /rooms HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 501, "not_implemented"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string answer = http.raw(c.request);
    EXPECT_EQ(statusOf(answer), c.status) << answer.substr(0, 200);
    // With exceptions off, a body that is not JSON parses to a discarded value. The ASSERT below
    // then ends the test at that case, before the error object is indexed.
    const json body = json::parse(bodyOf(answer), nullptr, false);
    ASSERT_TRUE(body.is_object()) << answer.substr(0, 200);
    EXPECT_EQ(body["error"]["code"], c.code);
  }
  EXPECT_EQ(http.get("/healthz").status, 200) << "the server is still up";
}

TEST(HttpLimits, ARequestThatDoesNotArriveWithinTenSecondsGets408) {
  qtest::ServerProcess server;
  // Taken once the server is up, so its start does not count towards the wait.
  const auto started = std::chrono::steady_clock::now();
  // Sends 1 of the 50 declared bytes and then stays silent. The 15 s limit must exceed the
  // server's 10 s, since the default 5 s would give up before the 408.
  const std::string answer = server.http().raw("POST /v1/auth/device HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Length: 50\r\n\r\n{",
                                               15000);
  const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  EXPECT_EQ(statusOf(answer), 408) << answer;
  EXPECT_GE(waited, 9.0);
  EXPECT_LT(waited, 14.0);
}

TEST(HttpLimits, AnAccountAboveItsRateGets429AndOthersAreUnaffected) {
  qtest::ServerProcess::Options options;
  options.config = R"({"backend":{"rateLimit":{"perSecond":1,"burst":5}}})";
  qtest::ServerProcess server(options);
  qtest::BackendSeed seed(server.http());
  const auto busy = seed.socialPlayer("42");
  const auto calm = seed.socialPlayer("43");
  int ok = 0, limited = 0;
  // An answer that is neither 200 nor a rate_limited 429 raises neither counter, so the sum of 10
  // checked below exposes it.
  for (int i = 0; i < 10; ++i) {
    const auto r = server.http().get("/v1/inventory", busy.session);
    if (r.status == 200) ++ok;
    if (r.status == 429 && r.errorCode() == "rate_limited") ++limited;
  }
  EXPECT_GE(ok, 5);
  EXPECT_LE(ok, 6);  // the burst, plus at most one refill during the loop
  EXPECT_EQ(ok + limited, 10);
  // Asked after the busy account has spent its burst, so a limit shared between accounts would
  // show here as 429.
  EXPECT_EQ(server.http().get("/v1/inventory", calm.session).status, 200);
}

TEST(HttpLimits, MetricsCountRequestsPerRoute) {
  qtest::ServerProcess server;
  // Each route is asked once on a server of this test's own, hence the exact counts of 1. The
  // inventory request carries no token and is counted under 401.
  server.http().get("/healthz");
  server.http().get("/v1/inventory");
  const auto metrics = server.http().get("/metrics");
  EXPECT_EQ(metrics.status, 200);
  EXPECT_NE(metrics.body.find(R"(quibbly_http_requests_total{route="GET /healthz",status="200"} 1)"), std::string::npos)
      << metrics.body;
  EXPECT_NE(metrics.body.find(R"(quibbly_http_requests_total{route="GET /v1/inventory",status="401"} 1)"),
            std::string::npos);
  EXPECT_NE(metrics.body.find("quibbly_db_pool_wait_seconds_count"), std::string::npos);
}

TEST(ServerLifecycle, SigtermWithAnIdleClientConnectedExitsZeroWithinTwoSeconds) {
  qtest::ServerProcess server;
  boost::asio::io_context io;
  boost::asio::ip::tcp::socket idle(io);
  idle.connect({boost::asio::ip::make_address("127.0.0.1"), server.port()});
  // Gives the server time to accept the connection; otherwise SIGTERM could arrive while it is
  // still queued in the kernel. The socket stays open throughout the stop.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  double seconds = 0;
  // A server ended by a signal would give a negative value, so 0 also rules out the SIGKILL that
  // follows 5 s without an exit.
  EXPECT_EQ(server.stop(&seconds), 0) << server.log();
  EXPECT_LT(seconds, 2.0);
}

TEST(ServerLifecycle, ExitsByItselfWhenIdleAndHasNoTestRoutesUnlessAsked) {
  qtest::ServerProcess::Options options;
  options.testEndpoints = false;
  options.args = {"--exit-idle", "1"};
  qtest::ServerProcess server(options);
  EXPECT_EQ(server.http().get("/admin/clock").status, 404);
  EXPECT_EQ(server.http()
                .post("/social/v1/oauth/token", {{"grant_type", "password"}, {"username", "a"}, {"password", "b"}})
                .errorCode(),
            "unsupported_grant_type");
  // Nobody connects any more: it exits by itself, cleanly, after about a second.
  const auto status = server.waitForExit(std::chrono::seconds(6));
  // Stops here when the 6 s run out, because the next line dereferences the optional.
  ASSERT_TRUE(status.has_value()) << "still running";
  EXPECT_EQ(*status, 0) << server.log();
}

}  // namespace
