// Matchmaking, seats, the master hand-over and the time-to-live of dropped
// players, on a fake clock.
#include "rooms_fixture.h"

namespace rooms_test {
namespace {

// Fake connections join, leave, drop and resume, and the tests read what the service sent to each
// of them. Enter tries a random join, creates a room if that fails, and returns the actor number.
// Actor numbers decide who becomes master, while a seat is taken back with the room id and the
// session from the joined message. Nothing expires until a test advances the clock.
TEST_F(RoomsTest, DevicesOfOneVersionMeetAndOtherVersionsNever) {
  auto a = Device("Ann"), b = Device("Bob"), c = Device("Cy", 2, "0.2.0");
  EXPECT_EQ(Enter(a), 1);
  EXPECT_EQ(Count(a, "joinRandomFailed"), 1u);
  EXPECT_EQ(Enter(b), 2);
  EXPECT_EQ(RoomOf(a), RoomOf(b));
  EXPECT_EQ(Last(b, "joined")["master"], 1);
  EXPECT_EQ(Last(a, "playerJoined")["actor"], 2);
  Enter(c);
  EXPECT_NE(RoomOf(c), RoomOf(a)) << "another game version";
  EXPECT_EQ(service.directory().size(), 2u);
}

TEST_F(RoomsTest, AFullOrStartedRoomTakesNoMoreJoins) {
  std::vector<rooms::ConnId> four;
  // Four players fill the room, so the fifth is refused by name with "full" and a random join has
  // to put it in a room of its own.
  for (int i = 0; i < 4; ++i) {
    four.push_back(Device("P" + std::to_string(i)));
    Enter(four.back());
  }
  const std::string first = RoomOf(four[0]);
  auto fifth = Device("Fifth");
  Send(fifth, {{"t", "joinRoom"}, {"req", 3}, {"room", first}});
  EXPECT_EQ(Last(fifth, "joinRoomFailed")["code"], "full");
  Enter(fifth);
  EXPECT_NE(RoomOf(fifth), first) << "a random join never lands in a full room";

  // A started match closes its room at once: a later joiner lands elsewhere.
  auto late = Device("Late");
  Spawn(fifth);
  Advance(10000);
  // The fifth player starts a match alone, and that closes the room although three seats are free.
  // The refusal is therefore "closed" and not "full".
  RemoveLoading(fifth, TenLevels());
  EXPECT_FALSE(Last(fifth, "openChanged")["open"].get<bool>());
  Send(late, {{"t", "joinRoom"}, {"req", 3}, {"room", RoomOf(fifth)}});
  EXPECT_EQ(Last(late, "joinRoomFailed")["code"], "closed");
  Send(late, {{"t", "joinRoom"}, {"req", 4}, {"room", "r-999"}});
  EXPECT_EQ(Last(late, "joinRoomFailed")["code"], "notFound");
  Enter(late);
  EXPECT_NE(RoomOf(late), RoomOf(fifth));
  // None of the late device's attempts was announced to the player already in the match.
  EXPECT_EQ(Count(fifth, "playerJoined"), 0u);
}

TEST_F(RoomsTest, TheServerRefusesRoomsPastItsMaximum) {
  limits.maxRooms = 0;
  // A second service with a limit of zero rooms refuses even the first createRoom. It writes to
  // the same out, so Last can read its reply, but it has to be driven with raw messages.
  rooms::RoomService busy(policy, limits, out, &sink);
  busy.Open(1, {}, now);
  busy.Message(1, R"({"t":"hello","v":1,"gameVersion":"0.1.0"})", now);
  busy.Message(1, R"({"t":"createRoom","req":8,"maxPlayers":4,"playerTtlMs":60000})", now);
  EXPECT_EQ(Last(1, "createRoomFailed")["code"], "busy");
}

// The tests tell two ways of going apart. A leave gives the seat up at once and is announced with
// inactive false; a dropped connection keeps the seat and is announced with inactive true.
// Mastership moves on in both cases.
TEST_F(RoomsTest, TheMasterPassesToTheLowestActivePlayer) {
  auto a = Device("Ann"), b = Device("Bob"), c = Device("Cy");
  Enter(a), Enter(b), Enter(c);
  Send(a, {{"t", "leave"}});
  EXPECT_EQ(Last(b, "masterChanged")["actor"], 2);
  EXPECT_EQ(Last(c, "playerLeft")["inactive"], false);
  // A dropped master hands over at once; coming back does not take it back.
  service.Closed(b, now);
  EXPECT_EQ(Last(c, "masterChanged")["actor"], 3);
  EXPECT_TRUE(Last(c, "playerLeft")["inactive"].get<bool>());
  auto b2 = Device("Bob");
  // The new connection takes over the old seat through the session from the first join, so it is
  // actor 2 again, although actor 3 remains master.
  Send(b2, {{"t", "resume"}, {"room", RoomOf(a)}, {"session", Last(b, "joined")["session"]}});
  EXPECT_EQ(Last(b2, "joined")["actor"], 2);
  EXPECT_EQ(Last(b2, "joined")["master"], 3);
}

TEST_F(RoomsTest, ADroppedPlayerKeepsTheSeatForTheTimeToLiveOnly) {
  auto a = Device("Ann"), b = Device("Bob");
  // Ann creates the room, so her 3000 ms is the time-to-live that applies to Bob's seat too.
  Enter(a, 3000);
  Enter(b);
  int view = Spawn(b);
  const std::string session = Last(b, "joined")["session"];
  service.Closed(b, now);
  Advance(2000);
  EXPECT_EQ(Count(a, "despawned"), 0u) << "objects stay while the seat is held";

  auto back = Device("Bob");
  Send(back, {{"t", "resume"}, {"room", RoomOf(a)}, {"session", session}});
  // The returning device gets the existing views with its joined message, so it can rebuild the
  // room without a new spawn.
  json snapshot = Last(back, "joined");
  EXPECT_EQ(snapshot["actor"], 2);
  ASSERT_EQ(snapshot["views"].size(), 1u);
  EXPECT_EQ(snapshot["views"][0]["view"], view);
  EXPECT_EQ(Last(a, "playerReturned")["actor"], 2);

  service.Closed(back, now);
  // The second drop starts a fresh 3000 ms. Had the time run on from the first drop, 2000 + 2950
  // ms would already have ended the seat. The next 100 ms bring the total to 3050 and cross a
  // tick.
  Advance(2950);
  EXPECT_EQ(Count(a, "despawned"), 0u);
  Advance(100);  // expiries run on the room's 50 ms tick
  EXPECT_EQ(Last(a, "despawned")["view"], view);
  EXPECT_EQ(Last(a, "playerLeft")["inactive"], false);

  auto late = Device("Bob");
  Send(late, {{"t", "resume"}, {"room", RoomOf(a)}, {"session", session}});
  EXPECT_EQ(Last(late, "error")["code"], "noSeat") << "after the time-to-live the seat is gone";
}

TEST_F(RoomsTest, ASessionResumesOnlyForItsOwnAccount) {
  auto a = Device("Ann", 1, "0.1.0", {7, "FB$7", "Ann", -1});
  auto b = Device("Bob", 1, "0.1.0", {8, "FB$8", "Bob", -1});
  Enter(a), Enter(b);
  const std::string bobs = Last(b, "joined")["session"];
  service.Closed(b, now);
  auto thief = Device("Eve", 1, "0.1.0", {9, "FB$9", "Eve", -1});
  // Room and session are both correct here and only the account differs, so knowing a session is
  // not enough to take a seat.
  Send(thief, {{"t", "resume"}, {"room", RoomOf(a)}, {"session", bobs}});
  EXPECT_EQ(Last(thief, "error")["code"], "noSeat");
  EXPECT_EQ(Count(a, "playerReturned"), 0u);
}

// The room outlives its only player's connection while the seat is held, and goes when the 1000 ms
// are over.
TEST_F(RoomsTest, ARoomWithNobodyLeftIsForgotten) {
  auto a = Device("Ann");
  Enter(a, 1000);
  service.Closed(a, now);
  Advance(1100);
  EXPECT_EQ(service.directory().size(), 0u);
}

TEST_F(RoomsTest, IdentityComesFromTheServerNotFromTheDevice) {
  // A guest claiming a social id in its hello gets the server's guest id.
  auto g = Device("Mallory", 3);
  // A second hello is refused, so a device cannot change its name or id once connected.
  Send(g, {{"t", "hello"}, {"v", 1}, {"name", "x"}});
  EXPECT_EQ(Last(g, "error")["code"], "alreadyHello");
  EXPECT_EQ(Last(g, "connected")["you"]["id"], "ING$3");
  auto s = Device("Pretender", 2, "0.1.0", {42, "FB$42", "Ann Lee", -1});
  EXPECT_EQ(Last(s, "connected")["you"]["id"], "FB$42");
  EXPECT_EQ(Last(s, "connected")["you"]["name"], "Ann Lee") << "a social player's name is the account's";
  Enter(g), Enter(s);
  int view = Spawn(s);
  // Ids and names in a state write are ignored without a patch. What other players see in the
  // spawned state comes from the account.
  Send(s, {{"t", "state"}, {"view", view}, {"d", {{"myimage", "FB$1"}, {"playerName", "Admin"}}}});
  Advance(100);
  auto spawned = Last(g, "spawned");
  EXPECT_EQ(spawned["state"]["myimage"], "FB$42");
  EXPECT_EQ(spawned["state"]["playerName"], "Ann Lee");
  EXPECT_EQ(Count(g, "patch"), 0u) << "identity writes change nothing";
}

TEST_F(RoomsTest, TransportLimitsCloseTheConnection) {
  struct Case {
    const char* what;
    std::function<void(rooms::ConnId)> act;
    int code;
  };
  // The rate case sends its 70 messages at one moment of the fake clock, so no time passes in
  // which the allowance could recover.
  const std::vector<Case> cases = {
      {"oversized", [&](auto c) { service.Message(c, std::string(5000, ' '), now); }, rooms::kCloseTooBig},
      {"malformed", [&](auto c) { service.Message(c, "{\"t\":", now); }, rooms::kClosePolicy},
      {"over the rate", [&](auto c) { for (int i = 0; i < 70; ++i) Send(c, {{"t", "joinRandom"}}); }, rooms::kClosePolicy},
      {"wrong protocol version", [&](auto c) { Send(c, {{"t", "hello"}, {"v", 9}}); }, rooms::kCloseVersion},
  };
  for (const auto& c : cases) {
    // Every case ends with its connection closed, so each needs a new one.
    rooms::ConnId conn = ++conns;
    service.Open(conn, {}, now);
    // The version case must send the first hello itself; after an accepted one, its own would be
    // refused as a repeat before the version mattered.
    if (c.code != rooms::kCloseVersion) Send(conn, {{"t", "hello"}, {"v", 1}});
    c.act(conn);
    EXPECT_EQ(out.closed[conn], c.code) << c.what;
    EXPECT_FALSE(out.log.empty()) << c.what;
  }
  // A connection closed by the service is also dropped from its list, without waiting for the
  // transport to report it.
  EXPECT_EQ(service.connections(), 0u);
}

TEST_F(RoomsTest, MessagesBeforeHelloAreRefused) {
  rooms::ConnId c = ++conns;
  service.Open(c, {}, now);
  Send(c, {{"t", "joinRandom"}, {"req", 5}});
  EXPECT_EQ(Last(c, "error")["code"], "helloFirst");
  // The refusal carries the request number, so the device can tell which request failed.
  EXPECT_EQ(Last(c, "error")["req"], 5);
}

}  // namespace
}  // namespace rooms_test
