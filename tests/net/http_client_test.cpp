// The HTTP client against a loopback server: answers, failures, timeouts,
// retries, and that every answer arrives through the poster once.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "LoopbackServer.h"
#include "MainQueue.h"
#include "engine/net/Http.h"
#include "engine/net/Url.h"

using qe::net::Http;
using qe::net::HttpRequest;
using qe::net::HttpResponse;

namespace {

// googletest builds a new fixture for each test, so the server's request counts, and with them
// /flaky/K, start from zero every time.
struct HttpClient : ::testing::Test {
  LoopbackServer server;
  MainQueue main;

  // Sends the request and pumps the queue on the test's thread until the callback has stored an
  // answer. The poster only queues the callback, so it runs inside the pump and the plain locals
  // need no lock. If no answer comes in `seconds`, the caller gets a default HttpResponse along
  // with the failed expectation.
  HttpResponse Fetch(HttpRequest r, double seconds = 10) {
    std::optional<HttpResponse> got;
    int calls = 0;
    Http::Send(std::move(r), main.poster(), [&](HttpResponse res) {
      ++calls;
      got = std::move(res);
    });
    EXPECT_TRUE(main.RunUntil([&] { return got.has_value(); }, seconds));
    main.RunFor(0.05);  // a second answer would show here
    EXPECT_EQ(calls, 1);
    // The pump sets ranOn just before it runs a task, so it keeps its default id if nothing came
    // through the queue.
    EXPECT_EQ(main.ranOn, std::this_thread::get_id());
    return got.value_or(HttpResponse{});
  }
  HttpRequest Get(const std::string& path) {
    HttpRequest r;
    r.url = server.Http(path);
    return r;
  }
};

TEST_F(HttpClient, GetAndPostCarryHeadersAndBodies) {
  HttpRequest post = Get("/echo");
  post.method = "POST";
  post.body = R"({"a":1})";
  post.headers = {{"X-Test", "yes"}};
  HttpResponse r = Fetch(post);
  EXPECT_EQ(r.status, 200);
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.body, "POST /echo\n{\"a\":1}");
  // Sent as X-Test and looked up as x-test: the case of a header name must not matter.
  EXPECT_EQ(r.Header("x-test"), "yes");
  EXPECT_EQ(r.attempts, 1);

  r = Fetch(Get("/echo"));
  EXPECT_EQ(r.body, "GET /echo\n");
  r = Fetch(Get("/big/3000000"));
  EXPECT_EQ(r.body.size(), 3000000u);
}

TEST_F(HttpClient, ErrorStatusesAreAnswersNotFailures) {
  // ok() is false here although an answer came. What marks a request without an answer is status 0
  // and a filled error, as the next test expects.
  for (int status : {400, 401, 409, 422}) {
    HttpResponse r = Fetch(Get("/status/" + std::to_string(status)));
    EXPECT_EQ(r.status, status);
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.error.empty());
    EXPECT_EQ(r.body, "{}");
  }
}

TEST_F(HttpClient, NoAnswerSaysWhy) {
  int closedPort;
  {
    // The inner scope destroys this server before its port is used, so the first case below finds
    // nobody listening.
    LoopbackServer gone;
    closedPort = gone.port();
  }
  struct Case {
    std::string url;
    std::string says;
  } cases[] = {
      {"http://127.0.0.1:" + std::to_string(closedPort) + "/x", "cannot connect"},
      {"https://127.0.0.1/", "bad address"},
      {"ws://127.0.0.1/", "not an http"},
      {"http://127.0.0.1:99999/", "bad port"},
      {"http://user@127.0.0.1/", "user names"},
      {"127.0.0.1/", "no scheme"},
  };
  // The first address is well formed and fails at the connect; the others are expected to fail on
  // the address itself, such as port 99999, which is above 65535.
  for (const Case& c : cases) {
    HttpRequest r;
    r.url = c.url;
    HttpResponse res = Fetch(r);
    EXPECT_EQ(res.status, 0) << c.url;
    EXPECT_NE(res.error.find(c.says), std::string::npos) << c.url << ": " << res.error;
  }
  // One byte over the limit must give no answer at all, not a body cut to size.
  HttpResponse big = Fetch(Get("/big/" + std::to_string(Http::kMaxBody + 1)));
  EXPECT_EQ(big.status, 0) << big.body.size();
  EXPECT_FALSE(big.error.empty());
}

TEST_F(HttpClient, SilentServerTimesOut) {
  HttpRequest r = Get("/silent");
  r.timeout = 0.3;
  auto start = std::chrono::steady_clock::now();
  HttpResponse res = Fetch(r);
  double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(res.status, 0);
  EXPECT_NE(res.error.find("no answer"), std::string::npos) << res.error;
  // Well above the 0.3 s timeout to allow for a slow machine, yet below the 10 s Fetch waits, so
  // it was the request's own timeout that ended it.
  EXPECT_LT(took, 5.0);
}

TEST_F(HttpClient, RetriesOnlyWhatMayBeRetried) {
  HttpRequest flaky = Get("/flaky/2");
  // Three delays allow up to four attempts. The first two get 503 and the third gets 200, so the
  // last delay goes unused and attempts is 3.
  flaky.retryDelays = {0.05, 0.05, 0.05};
  HttpResponse r = Fetch(flaky);
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, "ok");
  EXPECT_EQ(r.attempts, 3);

  HttpRequest tooFlaky = Get("/flaky/5");
  // Two delays allow three attempts, all of them 503 here. The last 503 is then handed over as an
  // ordinary answer.
  tooFlaky.retryDelays = {0.05, 0.05};
  r = Fetch(tooFlaky);
  EXPECT_EQ(r.status, 503);
  EXPECT_EQ(r.attempts, 3);
  EXPECT_EQ(server.Requests("/flaky/5"), 3);

  // A 409 is final even with delays left, and the server's own count confirms that nothing was
  // sent twice.
  HttpRequest refused = Get("/status/409");
  refused.retryDelays = {0.05, 0.05};
  r = Fetch(refused);
  EXPECT_EQ(r.status, 409);
  EXPECT_EQ(r.attempts, 1);
  EXPECT_EQ(server.Requests("/status/409"), 1);
}

TEST_F(HttpClient, ShutdownDropsWhatIsInFlight) {
  HttpRequest r = Get("/silent");
  bool answered = false;
  Http::Send(r, main.poster(), [&](HttpResponse) { answered = true; });
  // Gives the request time to get under way before the shutdown; the pump after it would run an
  // answer that was still queued.
  main.RunFor(0.1);
  qe::net::Shutdown();
  EXPECT_FALSE(qe::net::WorkerRunning());
  main.RunFor(0.05);
  EXPECT_FALSE(answered);
  // The next request starts a fresh worker.
  EXPECT_EQ(Fetch(Get("/echo")).status, 200);
}

TEST(Url, ParsesWhatTheGameUses) {
  auto u = qe::net::Url::Parse("http://127.0.0.1:8790/v1/userdata?playerId=7");
  ASSERT_TRUE(u);
  EXPECT_EQ(u->host, "127.0.0.1");
  EXPECT_EQ(u->port, "8790");
  EXPECT_EQ(u->target, "/v1/userdata?playerId=7");
  EXPECT_TRUE(u->IsLoopback());
  auto v6 = qe::net::Url::Parse("WS://[::1]:9/rooms");
  ASSERT_TRUE(v6);
  // The scheme is lowercased, and the brackets of an IPv6 host are dropped from host but put back
  // in HostHeader().
  EXPECT_EQ(v6->scheme, "ws");
  EXPECT_EQ(v6->host, "::1");
  EXPECT_EQ(v6->HostHeader(), "[::1]:9");
  EXPECT_TRUE(v6->IsLoopback());
  auto bare = qe::net::Url::Parse("http://example.org");
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->port, "80");
  EXPECT_EQ(bare->target, "/");
  EXPECT_FALSE(bare->IsLoopback());
  // A name that merely begins with "127." is not loopback.
  EXPECT_FALSE(qe::net::Url::Parse("http://127.evil.example/")->IsLoopback());
  // In order: no host, a space in the host, an unclosed bracket, an empty port, port 0, and a
  // scheme that is not supported.
  for (const char* bad : {"http://", "http://a b/", "http://[::1/", "http://h:/", "http://h:0/", "ftp://h/"})
    EXPECT_FALSE(qe::net::Url::Parse(bad)) << bad;
}

}  // namespace

// Query and form values go out percent-encoded and come back whole, and a stray
// "%" in what a browser or server sends is kept rather than read past the end.
TEST(UrlCoding, ValuesSurviveTheRoundTripAndBadEscapesStay) {
  const std::string value = "a b&c=d/é~_.-";
  // Escaping works on bytes, so é becomes its two UTF-8 bytes, %C3%A9. A space becomes %20, not
  // "+", though Decode accepts both.
  EXPECT_EQ(qe::net::Url::Encode(value), "a%20b%26c%3Dd%2F%C3%A9~_.-");
  EXPECT_EQ(qe::net::Url::Decode(qe::net::Url::Encode(value)), value);
  // "%+o" is no escape, so the "%" stays and the "+" then decodes to a space; the final "%2" lacks
  // its second digit and stays too.
  EXPECT_EQ(qe::net::Url::Decode("50%+off%2"), "50% off%2");
  EXPECT_EQ(qe::net::Url::Decode("%zz"), "%zz");

  const auto q = qe::net::Url::Query("/cb?code=x%2By&state=1&state=2&empty&=v");
  // Pairs are split before they are decoded, so %2B ends as a plain "+" and not as a space. Of a
  // repeated name the first value counts.
  EXPECT_EQ(q.at("code"), "x+y");
  EXPECT_EQ(q.at("state"), "1");
  EXPECT_EQ(q.at("empty"), "");
  EXPECT_TRUE(qe::net::Url::Query("/no-query").empty());
}
