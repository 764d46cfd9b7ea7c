// The game services on a real server, on SQLite and PostgreSQL: the best-score
// rule and the ranks, the checks against what the server knows (server-counted
// wins, the levels there are and the uploaded level counters), achievements
// judged by the match counters, a guest's records joining the account logged
// in to, and who may read and write what.
#include "BackendTest.h"
#include "online/RawRoomClient.h"

#include <chrono>
#include <thread>

namespace {

using nlohmann::json;

// These ids serve twice: as the last path segment of a leaderboard URL, and as the keys of the
// "records" object that the admin player view returns.
constexpr const char* kSolo = "leaderboard_solo_levels";
constexpr const char* kWins = "leaderboard_multiplayer_wins";

// Shared helpers for the tests below. Player-facing calls carry the player's own session, while
// the /admin/gs calls carry none and name the player by playerId, so a test can set up or inspect
// state independently of the routes it checks.
class GameServicesTest : public BackendTest {
 protected:
  std::string board(const char* id) { return std::string("/gs/v1/leaderboards/") + id; }
  // Hands back the whole reply, because callers check different parts of it: the status, the score
  // the server kept, or the rank.
  qtest::HttpResult report(const qtest::Player& p, const char* id, int64_t score) {
    return http().post(board(id), {{"score", score}}, p.session);
  }
  // Sets the server's match counters directly, without playing. The played count is derived as won
  // + 2, so setStats(guest, 3) stores 5 played and 3 won. It returns void because ASSERT_ macros
  // need that; a failed ASSERT_ leaves this helper, not the calling test.
  void setStats(const qtest::Player& p, int won, int bestStreak = 0) {
    ASSERT_EQ(http().post("/admin/gs/stats", {{"playerId", p.playerId}, {"played", won + 2}, {"won", won},
                                               {"bestStreak", bestStreak}}).status, 200);
  }
  json player(const qtest::Player& p) { return http().get("/admin/gs/player?playerId=" + p.playerId).json(); }
  // Ids of the completed achievements, in the order the server lists them. Callers compare the
  // result as a JSON array, so that order matters.
  json completed(const qtest::Player& p) {
    json out = json::array();
    // The reply is held in a named value because the loop refers into it; looping straight over a
    // member of the temporary reply would leave the range dangling.
    const json all = http().get("/gs/v1/achievements", p.session).json();
    for (const auto& a : all["achievements"])
      if (a["completed"].get<bool>()) out.push_back(a["id"]);
    return out;
  }
  // Asks for full completion in one request. The status tells whether the server agreed, so
  // refusals can be tested with the same helper.
  qtest::HttpResult unlock(const qtest::Player& p, const std::string& id) {
    return http().post("/gs/v1/achievements/" + id + "/progress", {{"percent", 100}}, p.session);
  }
};
QUIBBLY_ON_EVERY_ENGINE(GameServicesTest);

TEST_P(GameServicesTest, ReportedScoresAreCappedByWhatTheServerKnowsAndNeverLowered) {
  auto s = seed();
  const auto guest = s.devicePlayer("device-forger-1");
  const auto ann = s.socialPlayer("42", "Ann");
  // The count must be in place before the cases run, since it is the cap for this guest's wins
  // reports.
  setStats(guest, 3);
  // `who` points at the players declared above, which outlive the table. `kept` is the score
  // expected after the report, which may differ from `reported`.
  struct Case {
    const char* name;
    const qtest::Player* who;
    const char* board;
    int64_t reported;
    int64_t kept;
  };
  // The rows run in order and build on each other: a report of 1 win leaves 3 because the row
  // before stored 3, and 12 solo levels leave 40 for the same reason.
  const std::vector<Case> cases = {
      {"forged wins: 999 with 3 counted", &guest, kWins, 999, 3},
      {"a lower wins report keeps the best", &guest, kWins, 1, 3},
      {"solo levels above the 1400 there are", &guest, kSolo, 5000, 1400},
      {"solo levels below 1400 are kept", &ann, kSolo, 40, 40},
      {"a lower solo report keeps the best", &ann, kSolo, 12, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = report(*c.who, c.board, c.reported);
    // A report above the cap or below the best is still answered with 200; it is the score in the
    // reply that shows what was kept.
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(r.json()["score"], c.kept);
    // Reads the score back through a second route, so a reply that merely echoes the right number
    // without storing it would fail.
    EXPECT_EQ(http().get(board(c.board) + "/me", c.who->session).json()["score"], c.kept);
  }
  // With uploaded level counters, solo levels are capped by the levels they
  // say are done: 12 − 1 + 3 − 1 = 13.
  const auto bob = s.socialPlayer("43", "Bob");
  // Fourteen counters in total: 12, 3 and twelve ones. A counter of 1 means nothing done there, so
  // the ones add 0 to the sum.
  json levels = json::array({12, 3});
  for (int i = 2; i < 14; ++i) levels.push_back(1);
  // The value under "Levels" is a string that itself holds JSON, hence the inner dump().
  s.seedUserData(bob, {{"Levels", json{{"levels", levels}}.dump()}});
  // 25 is cut to the 13 levels the counters allow; the 9 that follows is under the cap but lower
  // than the stored best, so 13 stays.
  EXPECT_EQ(report(bob, kSolo, 25).json()["score"], 13);
  EXPECT_EQ(report(bob, kSolo, 9).json()["score"], 13);
}

TEST_P(GameServicesTest, RanksShareEqualScoresAndTheViewsShowThePlayer) {
  auto s = seed();
  json players = json::array();
  // Scores fall in steps of two from 100 (P0) to 22 (P39), so P20 has 100 − 40 = 60.
  for (int i = 0; i < 40; ++i) players.push_back({{"name", "P" + std::to_string(i)}, {"score", 100 - i * 2}});
  ASSERT_EQ(http().post("/admin/gs/players", {{"board", kSolo}, {"players", players}}).status, 200);
  const auto me = s.socialPlayer("42", "Ann");
  // 60 ties with P20; P0..P19 are above.
  ASSERT_EQ(report(me, kSolo, 60).json()["rank"], 21);
  // Compares the whole object, so an additional field in the reply would fail here too.
  EXPECT_EQ(http().get(board(kSolo) + "/me", me.session).json(), json({{"score", 60}, {"rank", 21}}));

  const json top = http().get(board(kSolo) + "?view=top&limit=5", me.session).json();
  ASSERT_EQ(top["entries"].size(), 5u);
  EXPECT_EQ(top["entries"][0]["name"], "P0");
  EXPECT_EQ(top["entries"][0]["rank"], 1);
  // The 40 seeded players plus Ann. The total and her own entry are given even though her rank
  // lies outside the five entries asked for.
  EXPECT_EQ(top["total"], 41);
  EXPECT_EQ(top["me"]["rank"], 21);

  // A limit of 5 puts the player in the middle, with two entries above and two below.
  const json around = http().get(board(kSolo) + "?view=around&limit=5", me.session).json();
  ASSERT_EQ(around["entries"].size(), 5u);
  std::vector<std::string> names;
  for (const auto& e : around["entries"]) names.push_back(e["name"]);
  // P20 reached 60 first and stays ahead of the player on the tie.
  EXPECT_EQ(names, (std::vector<std::string>{"P19", "P20", "Ann", "P21", "P22"}));
  // `me` marks the caller's own row. The tied rows share rank 21 although they stand one after the
  // other.
  EXPECT_TRUE(around["entries"][2]["me"].get<bool>());
  EXPECT_EQ(around["entries"][1]["rank"], 21);
  EXPECT_EQ(around["entries"][2]["rank"], 21);
  EXPECT_EQ(around["entries"][2]["socialId"], "42");

  // With no friends the friends view is the player alone.
  const json alone = http().get(board(kSolo) + "?view=friends", me.session).json();
  ASSERT_EQ(alone["entries"].size(), 1u);
  EXPECT_EQ(alone["entries"][0]["name"], "Ann");
  // Friends who play are listed in board order; a friend request not yet
  // accepted and a friend who never played are not.
  const auto bob = s.socialPlayer("43", "Bob");
  const auto cy = s.socialPlayer("44", "Cy");
  // Dee gets a social account but no backend sign-in, so there is no score to list even once the
  // friendship is accepted.
  s.socialUser("45", "Dee");
  const auto eve = s.socialPlayer("46", "Eve");
  // The scores place Bob above Ann and Cy below her. Eve's 99 would put her first, so her absence
  // from the friends view can only come from the request not being accepted.
  ASSERT_EQ(report(bob, kSolo, 90).status, 200);
  ASSERT_EQ(report(cy, kSolo, 10).status, 200);
  ASSERT_EQ(report(eve, kSolo, 99).status, 200);
  // Friendships are set from Ann's side ("42"); the flag is false for Eve alone.
  for (const auto& [b, accepted] : {std::pair{"43", true}, std::pair{"44", true}, std::pair{"45", true},
                                    std::pair{"46", false}})
    ASSERT_EQ(http().post("/admin/social/friends", {{"a", "42"}, {"b", b}, {"accepted", accepted}}).status, 200);
  const json friends = http().get(board(kSolo) + "?view=friends", me.session).json();
  std::vector<std::string> friendNames;
  for (const auto& e : friends["entries"]) friendNames.push_back(e["name"]);
  EXPECT_EQ(friendNames, (std::vector<std::string>{"Bob", "Ann", "Cy"}));
  // The rank is the one on the full board, not the place among friends: P0 to P19, Bob and Eve
  // make 22 above, so Ann is 23rd though second in this list.
  EXPECT_EQ(friends["entries"][1]["rank"], 23);  // Bob and Eve went above

  const auto newcomer = s.devicePlayer("device-new-0001");
  // A player without a score gets 404 for their own entry, yet the around view still answers and
  // starts from the top of the board. P0's 100 is still first, ahead of Eve's 99.
  EXPECT_EQ(http().get(board(kSolo) + "/me", newcomer.session).status, 404);
  EXPECT_EQ(http().get(board(kSolo) + "?view=around&limit=3", newcomer.session).json()["entries"][0]["name"], "P0");
}

TEST_P(GameServicesTest, MultiplayerAchievementsAreJudgedByTheServerCounters) {
  auto s = seed();
  const auto p = s.devicePlayer("device-achiever-1");
  // Values chosen at the edges: 10 wins just reach the win10 achievement, and a best streak of 2
  // is one short of streak3.
  setStats(p, 10, 2);
  struct Case {
    const char* id;
    int status;
  };
  // 422 means a known achievement the counters don't support, 404 an unknown id. The stage1 row is
  // there twice to show that repeating an unlock succeeds.
  const std::vector<Case> cases = {
      {"achievement_multiplayer_win1", 200},   {"achievement_multiplayer_win10", 200},
      {"achievement_multiplayer_win50", 422},  {"achievement_multiplayer_win200", 422},
      {"achievement_multiplayer_streak3", 422}, {"achievement_stage1_complete", 200},
      {"achievement_stage1_complete", 200},     {"achievement_unknown", 404},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(unlock(p, c.id).status, c.status);
  }
  // stage1 comes first although it was unlocked after the wins, so the list follows the server's
  // own order and not the order of unlocking. The repeated unlock appears once.
  EXPECT_EQ(completed(p), json({"achievement_stage1_complete", "achievement_multiplayer_win1",
                                "achievement_multiplayer_win10"}));
  // The route lists achievements still open as well, so the size is 10 while three are completed.
  EXPECT_EQ(http().get("/gs/v1/achievements", p.session).json()["achievements"].size(), 10u);
}

TEST_P(GameServicesTest, AGuestWhoLogsInKeepsTheRecords) {
  auto s = seed();
  const auto guest = s.devicePlayer("device-later-001");
  // Comes before the wins report and the win1 unlock, both of which are judged by this counter.
  setStats(guest, 4);
  ASSERT_EQ(report(guest, kSolo, 30).status, 200);
  ASSERT_EQ(report(guest, kWins, 4).status, 200);
  ASSERT_EQ(unlock(guest, "achievement_multiplayer_win1").status, 200);
  const auto ann = s.socialPlayer("42", "Ann");
  // Gives the account a lower solo score than the guest's 30, so the sign-in has to choose between
  // two records on the same board.
  ASSERT_EQ(report(ann, kSolo, 12).status, 200);

  // The account receiving the records is named by the session in the header, the guest giving them
  // up by the session in the body.
  const auto signin = http().post("/gs/v1/signin", {{"deviceSession", guest.session}}, ann.session);
  ASSERT_EQ(signin.status, 200) << signin.body;
  // The higher solo score wins (30 over 12), and the wins record is taken over as Ann had none.
  EXPECT_EQ(player(ann)["records"], json({{kSolo, 30}, {kWins, 4}}));
  EXPECT_EQ(player(ann)["achievements"], json({"achievement_multiplayer_win1"}));
  // The match counters move along with the records; without them the account would hold a wins
  // record above its own counted wins.
  EXPECT_EQ(http().get("/admin/gs/stats?playerId=" + ann.playerId).json()["won"], 4);
  // The guest's records moved rather than copied: a second sign-in adds nothing.
  EXPECT_EQ(player(guest)["records"], json::object());
  ASSERT_EQ(http().post("/gs/v1/signin", {{"deviceSession", guest.session}}, ann.session).json()["moved"], 0);
  // Still 4 and not 8: repeating the sign-in must not add the guest's wins again.
  EXPECT_EQ(http().get("/admin/gs/stats?playerId=" + ann.playerId).json()["won"], 4);
}

TEST_P(GameServicesTest, RoutesRefuseRequestsWithoutTheirOwnLiveSession) {
  auto s = seed();
  const auto victim = s.socialPlayer("42", "Ann");
  const auto other = s.devicePlayer("device-other-01");
  ASSERT_EQ(report(victim, kSolo, 50).status, 200);
  // This token was issued by the server and then ended by logout, which is a different case from a
  // token it has not seen.
  const auto revoked = s.devicePlayer("device-revoked1");
  ASSERT_EQ(http().post("/v1/auth/logout", json::object(), revoked.session).status, 200);
  // A null body means the request is sent with an empty body, as the GET routes here are.
  struct Route {
    const char* method;
    std::string path;
    json body;
  };
  const std::vector<Route> routes = {
      {"POST", "/gs/v1/signin", json::object()},
      {"GET", board(kSolo) + "/me", nullptr},
      {"GET", board(kSolo) + "?view=top", nullptr},
      {"POST", board(kSolo), {{"score", 1400}}},
      {"GET", "/gs/v1/achievements", nullptr},
      {"POST", "/gs/v1/achievements/achievement_stage1_complete/progress", {{"percent", 100}}},
  };
  // nullopt leaves the Authorization header out altogether, as opposed to sending one with a bad
  // value.
  struct Credential {
    const char* name;
    std::optional<std::string> header;
    int status;
  };
  const std::vector<Credential> credentials = {
      {"no token", std::nullopt, 401},
      {"malformed token", std::string("Bearer abc"), 401},
      {"unknown token", "Bearer " + std::string(43, 'A'), 401},
      {"revoked token", "Bearer " + revoked.session, 401},
      {"social access token", "Bearer " + victim.accessToken, 401},
  };
  // Taken after the victim's 50 was stored. Comparing with it at the end shows that neither the
  // refused requests nor the other player's writes changed the victim.
  const json before = player(victim);
  for (const Route& route : routes)
    for (const Credential& c : credentials) {
      // Names the route and credential in a failure, as the same expectation runs for each pair of
      // the two tables.
      SCOPED_TRACE(std::string(route.method) + " " + route.path + " with " + c.name);
      // Headers are put together by hand because the table needs ones that a player's session
      // could not produce, or none.
      qtest::Headers headers;
      if (c.header) headers.emplace_back("Authorization", *c.header);
      EXPECT_EQ(http().request(route.method, route.path, route.body.is_null() ? "" : route.body.dump(), headers).status,
                c.status);
    }
  // Another player's record cannot be written: there is no way to name it, an
  // account id in the body is ignored, and the guest's writes land on the guest.
  ASSERT_EQ(http().post(board(kSolo), {{"score", 1}, {"playerId", victim.playerId}}, other.session).status, 200);
  ASSERT_EQ(http().post("/gs/v1/achievements/achievement_stage14_complete/progress",
                        {{"percent", 100}, {"playerId", victim.playerId}}, other.session).status, 200);
  EXPECT_EQ(player(victim), before);
  // The positive half of the check: the score of 1 was accepted and stored under the session that
  // sent it.
  EXPECT_EQ(player(other)["records"], json({{kSolo, 1}}));
  // A guest's session cannot be taken over by another guest or with a forged one.
  EXPECT_EQ(http().post("/gs/v1/signin", {{"deviceSession", victim.session}}, other.session).status, 403);
  // A session the server doesn't know gives 401, while a live session of a social account gives
  // 403, even when, as in the next check, it is the caller's own.
  EXPECT_EQ(http().post("/gs/v1/signin", {{"deviceSession", std::string(43, 'B')}}, victim.session).status, 401);
  EXPECT_EQ(http().post("/gs/v1/signin", {{"deviceSession", victim.session}}, victim.session).status, 403);
  // Unknown boards and bad bodies.
  EXPECT_EQ(http().post(board("nope"), {{"score", 1}}, other.session).status, 404);
  // An unknown board is 404; a known board with an unusable value is 422. The text "12" is refused
  // and not converted to a number.
  EXPECT_EQ(http().post(board(kSolo), {{"score", -5}}, other.session).status, 422);
  EXPECT_EQ(http().post(board(kSolo), {{"score", "12"}}, other.session).status, 422);
  EXPECT_EQ(http().get(board(kSolo) + "?view=sideways", other.session).status, 422);
  EXPECT_EQ(http().get(board(kSolo) + "?limit=1000", other.session).status, 422);
}

// A real match over the room service: the server records it once, counts it
// for both players, raises the winner's wins board and unlocks the first win.
class MatchRecordTest : public GameServicesTest {
  // Server time runs ten times faster than the clock, so a match that takes the server many
  // seconds is over in a few.
  double timeScale() const override { return 10; }
};
QUIBBLY_ON_EVERY_ENGINE(MatchRecordTest);

TEST_P(MatchRecordTest, AFinishedMatchIsCountedForEveryAccount) {
  auto s = seed();
  const auto winner = s.devicePlayer("device-winner-1");
  const auto loser = s.socialPlayer("42", "Ann");
  // The clients live inside the lambda, so their connections end with the match and the next call
  // starts with new ones on the same two sessions. A failed ASSERT_ in here ends the lambda, not
  // the test.
  auto playMatch = [&] {
    qtest::RawRoomClient a(server_->port(), winner.session), b(server_->port(), loser.session);
    a.send({{"t", "hello"}, {"v", 1}, {"gameVersion", "gs-test"}, {"name", "Win"}, {"avatar", 2}});
    b.send({{"t", "hello"}, {"v", 1}, {"gameVersion", "gs-test"}, {"name", "Ann"}, {"avatar", 3}});
    ASSERT_FALSE(a.next("connected").is_null());
    ASSERT_FALSE(b.next("connected").is_null());
    // A must have joined its new room before B asks for a random one, or B could find no room to
    // join.
    a.send({{"t", "createRoom"}, {"req", 1}, {"maxPlayers", 4}, {"playerTtlMs", 60000}});
    ASSERT_FALSE(a.next("joined").is_null());
    b.send({{"t", "joinRandom"}, {"req", 1}});
    ASSERT_FALSE(b.next("joined").is_null());
    a.send({{"t", "instantiate"}, {"req", 2}, {"prefab", "Player"}, {"pos", {0, 5, 0}}, {"group", 0}});
    b.send({{"t", "instantiate"}, {"req", 2}, {"prefab", "Player"}, {"pos", {0, 5, 0}}, {"group", 0}});
    // A's own object is the spawn that answers its request (B's may come first).
    json view = a.next("spawned");
    while (!view.is_null() && !view.contains("req")) view = a.next("spawned");
    // The loop above ends either on the spawn carrying "req" or on null, which next() gives when
    // no message came in time.
    ASSERT_FALSE(view.is_null());
    ASSERT_FALSE(b.next("spawned").is_null());
    a.send({{"t", "rpc"}, {"view", view["view"]}, {"method", "RemoveLoading"}, {"target", "all"},
            {"args", {{11, 12, 13, 14, 15, 16, 17, 18, 19, 20}}}});
    // The call goes to "all", which includes its sender, so A waits for its own copy before
    // sending progress.
    ASSERT_FALSE(a.next("rpc").is_null());
    // Ten updates take `level` from 0.1 to 1.0. B sends no progress, which makes A the winner.
    for (int solved = 1; solved <= 10; ++solved) {
      std::this_thread::sleep_for(std::chrono::milliseconds(150));  // 1.5 s of server time
      a.send({{"t", "state"}, {"view", view["view"]},
              {"d", {{"level", solved / 10.0}, {"myimage", ""}, {"playerName", ""}, {"myRank", solved}}}});
    }
    const json result = a.next("matchResult", 10);
    ASSERT_FALSE(result.is_null());
    EXPECT_TRUE(result["you"]["won"].get<bool>());
  };
  auto stats = [&](const qtest::Player& p) { return http().get("/admin/gs/stats?playerId=" + p.playerId).json(); };
  // Polls for at most about 5 seconds (50 × 100 ms), since the counters may lag behind the match
  // result. It doesn't fail on a timeout; the expectations after it do.
  auto awaitPlayed = [&](const qtest::Player& p, int played) {
    for (int i = 0; i < 50 && stats(p)["played"] != played; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  };
  playMatch();
  awaitPlayed(winner, 1);
  awaitPlayed(loser, 1);
  EXPECT_EQ(stats(winner)["won"], 1);
  EXPECT_EQ(stats(winner)["bestStreak"], 1);
  EXPECT_EQ(stats(loser)["played"], 1);
  EXPECT_EQ(stats(loser)["won"], 0);
  ASSERT_EQ(stats(winner)["matches"].size(), 1u);
  EXPECT_EQ(stats(winner)["matches"][0]["solved"], 10);
  // The test has sent no report for the winner, so this record and the achievement below come from
  // the server alone.
  EXPECT_EQ(player(winner)["records"], json({{kWins, 1}}));
  EXPECT_EQ(player(winner)["achievements"], json({"achievement_multiplayer_win1"}));
  // What the server counted is what a report may claim.
  EXPECT_EQ(report(loser, kWins, 5).json()["score"], 0);

  // A second win must raise the existing record from 1 to 2, not just create one.
  playMatch();
  awaitPlayed(winner, 2);
  EXPECT_EQ(stats(winner)["won"], 2);
  EXPECT_EQ(player(winner)["records"], json({{kWins, 2}}));
}

}  // namespace
