// The WebSocket client against a loopback echo server: events in order on the
// poster's thread, closes from either side with their codes, failed opens,
// sends queued while connecting, and an owner that goes away.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "LoopbackServer.h"
#include "MainQueue.h"
#include "engine/net/WebSocket.h"

using qe::net::WebSocket;

namespace {

// Writes all three kinds of event into one list, so a test can compare their order across kinds.
// closeCode doubles as the condition that ends a wait for the close.
struct Recorder {
  std::vector<std::string> events;  // "open", "msg:TEXT", "close:CODE:REASON"
  std::optional<int> closeCode;
  // The callbacks hold `this`, so the Recorder must outlive the socket's use of them. Assigning
  // `rec = {}` clears the contents but keeps the address, so the callbacks stay valid.
  WebSocket::Events Events() {
    return {[this] { events.push_back("open"); },
            [this](const std::string& t) { events.push_back("msg:" + t); },
            [this](int code, const std::string& reason) {
              events.push_back("close:" + std::to_string(code) + ":" + reason);
              closeCode = code;
            }};
  }
  size_t Count(const std::string& prefix) const {
    size_t n = 0;
    // rfind with position 0 can match only at the start, which makes this a starts-with test.
    for (const auto& e : events) n += e.rfind(prefix, 0) == 0;
    return n;
  }
};

struct WsClient : ::testing::Test {
  LoopbackServer server;
  MainQueue main;
  Recorder rec;

  // True means the attempt is settled, not that the socket is open: a close code also ends the
  // wait, so a failed open does not use up the five seconds. A closeCode left from an earlier
  // connection would end it at once.
  bool OpenEcho(WebSocket& ws, WebSocket::Options o = {}) {
    if (!ws.Open(server.Ws(), std::move(o))) return false;
    return main.RunUntil([&] { return ws.state() == WebSocket::State::Open || rec.closeCode; });
  }
};

TEST_F(WsClient, EchoesInOrderThenClosesWithTheCodeSent) {
  WebSocket ws(main.poster(), rec.Events());
  EXPECT_EQ(ws.state(), WebSocket::State::Closed);
  ASSERT_TRUE(OpenEcho(ws));
  EXPECT_EQ(ws.state(), WebSocket::State::Open);
  std::string big(200000, 'q');
  for (std::string m : {"one", "two", "", "three"}) EXPECT_TRUE(ws.Send(m));
  ws.Send(big);
  // Four short messages and the big one; "open" is event 0, so the messages begin at index 1.
  ASSERT_TRUE(main.RunUntil([&] { return rec.Count("msg:") == 5; }));
  EXPECT_EQ(rec.events[0], "open");
  EXPECT_EQ(rec.events[1], "msg:one");
  EXPECT_EQ(rec.events[2], "msg:two");
  // An empty message is still a message and must be delivered.
  EXPECT_EQ(rec.events[3], "msg:");
  EXPECT_EQ(rec.events[4], "msg:three");
  // The 4 is the length of the "msg:" prefix, so 200004 characters in all.
  EXPECT_EQ(rec.events[5].size(), big.size() + 4);
  EXPECT_EQ(main.ranOn, std::this_thread::get_id());

  // Close only starts the closing: the state is Closing and sends are refused at once, while the
  // close event comes later through the queue.
  ws.Close(1000, "bye");
  EXPECT_EQ(ws.state(), WebSocket::State::Closing);
  EXPECT_FALSE(ws.Send("late"));
  ASSERT_TRUE(main.RunUntil([&] { return rec.closeCode.has_value(); }));
  EXPECT_EQ(rec.events.back(), "close:1000:bye");
  EXPECT_EQ(ws.state(), WebSocket::State::Closed);
  main.RunFor(0.05);
  EXPECT_EQ(rec.Count("close:"), 1u);
}

TEST_F(WsClient, ServerCloseCodesReachTheOwner) {
  WebSocket ws(main.poster(), rec.Events());
  ASSERT_TRUE(OpenEcho(ws));
  // The server takes the first word after "close" as the code and the rest, spaces included, as
  // the reason.
  ws.Send("close 4009 slow client");
  ASSERT_TRUE(main.RunUntil([&] { return rec.closeCode.has_value(); }));
  EXPECT_EQ(rec.events.back(), "close:4009:slow client");
  // Closed sockets open again, with fresh events.
  rec = {};
  // Works only because rec was cleared: the old close code would have ended the wait, and the old
  // events would spoil the comparison below.
  ASSERT_TRUE(OpenEcho(ws));
  ws.Send("again");
  ASSERT_TRUE(main.RunUntil([&] { return rec.Count("msg:") == 1; }));
  EXPECT_EQ(rec.events, (std::vector<std::string>{"open", "msg:again"}));
}

TEST_F(WsClient, BurstsArriveWholeAndInOrder) {
  WebSocket ws(main.poster(), rec.Events());
  ASSERT_TRUE(OpenEcho(ws));
  ws.Send("burst 500");
  // The pump runs a whole batch between two checks, so an extra message in the last batch would
  // overshoot 500 and fail the wait.
  ASSERT_TRUE(main.RunUntil([&] { return rec.Count("msg:") == 500; }));
  for (int i = 0; i < 500; ++i) ASSERT_EQ(rec.events[i + 1], "msg:" + std::to_string(i));
}

TEST_F(WsClient, SendsWhileConnectingGoOutAfterOpen) {
  WebSocket ws(main.poster(), rec.Events());
  WebSocket::Options o;
  o.subprotocol = "quibbly.rooms.v1";
  o.headers = {{"Authorization", "Bearer abc"}};
  ASSERT_TRUE(ws.Open(server.Ws(), o));
  EXPECT_EQ(ws.state(), WebSocket::State::Connecting);
  EXPECT_FALSE(ws.Open(server.Ws()));  // not while connecting
  // Send accepts messages before the connection is up and holds them; both must go out after the
  // open, in the order they were sent.
  EXPECT_TRUE(ws.Send("early"));
  EXPECT_TRUE(ws.Send("proto"));
  ASSERT_TRUE(main.RunUntil([&] { return rec.Count("msg:") == 2; }));
  // The answer to "proto" is the subprotocol the server saw offered, which shows that the option
  // reached the upgrade request.
  EXPECT_EQ(rec.events, (std::vector<std::string>{"open", "msg:early", "msg:quibbly.rooms.v1"}));
  EXPECT_EQ(server.LastUpgradeHeader("Authorization"), "Bearer abc");
}

TEST_F(WsClient, FailedOpensCloseWithoutOpening) {
  int closedPort;
  {
    LoopbackServer gone;
    closedPort = gone.port();
  }
  WebSocket ws(main.poster(), rec.Events());
  // Open returns true for a well-formed address even if nobody listens there; the failure arrives
  // later as a close event.
  ASSERT_TRUE(ws.Open("ws://127.0.0.1:" + std::to_string(closedPort) + "/ws"));
  ASSERT_TRUE(main.RunUntil([&] { return rec.closeCode.has_value(); }));
  EXPECT_EQ(*rec.closeCode, WebSocket::kAbnormal);
  EXPECT_EQ(rec.Count("open"), 0u);

  // Not a WebSocket route: the upgrade is refused.
  rec = {};
  ASSERT_TRUE(ws.Open(server.Ws("/echo")));
  ASSERT_TRUE(main.RunUntil([&] { return rec.closeCode.has_value(); }));
  EXPECT_EQ(*rec.closeCode, WebSocket::kAbnormal);
  EXPECT_EQ(rec.Count("open"), 0u);

  // Addresses that cannot be used are refused by Open itself, so there is no event to wait for.
  for (const char* bad : {"http://127.0.0.1/ws", "ws://", "nonsense"}) EXPECT_FALSE(ws.Open(bad)) << bad;
}

TEST_F(WsClient, ClosingWhileConnectingNeverOpens) {
  WebSocket ws(main.poster(), rec.Events());
  ASSERT_TRUE(ws.Open(server.Ws()));
  ws.Close(1000, "changed my mind");
  ASSERT_TRUE(main.RunUntil([&] { return rec.closeCode.has_value(); }));
  // Leaves time for a second close event, which would make the count 2.
  main.RunFor(0.05);
  EXPECT_EQ(rec.Count("close:"), 1u);
  EXPECT_EQ(ws.state(), WebSocket::State::Closed);
}

TEST_F(WsClient, GoneOwnerHearsNothing) {
  auto ws = std::make_unique<WebSocket>(main.poster(), rec.Events());
  ASSERT_TRUE(OpenEcho(*ws));
  ws->Send("burst 50");
  // Destroys the socket before the queue is pumped again. Echoes already queued or still on their
  // way then run against a gone owner and must not reach rec, which is still alive.
  ws.reset();
  main.RunFor(0.2);
  EXPECT_EQ(rec.events, (std::vector<std::string>{"open"}));
}

TEST_F(WsClient, OversizedMessagesClose1009) {
  WebSocket ws(main.poster(), rec.Events());
  WebSocket::Options o;
  o.maxMessage = 1000;
  ASSERT_TRUE(OpenEcho(ws, o));
  // Twice the limit this socket was opened with; 1009 is the WebSocket protocol's code for a
  // message that is too big.
  ws.Send(std::string(2000, 'x'));
  ASSERT_TRUE(main.RunUntil([&] { return rec.closeCode.has_value(); }));
  EXPECT_EQ(*rec.closeCode, 1009);
}

}  // namespace
