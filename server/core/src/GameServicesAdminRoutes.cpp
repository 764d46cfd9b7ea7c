// Test seeding of the game services (--test-endpoints, loopback peers only):
// server-counted match figures, board records, and many players at once for
// the leaderboard screen's pictures.
#include "server/AccountStore.h"
#include "server/DbTransaction.h"
#include "server/GameServices.h"
#include "server/GameServicesCatalog.h"
#include "server/RequestRunner.h"
#include "server/Routes.h"
#include "server/protocol/JsonBody.h"

namespace qs {
namespace {

using nlohmann::json;

// Here playerId has to be a JSON string; a number leaves the id unset and ends in the same 404 as
// an unknown player.
int64_t accountOf(DbConnection& db, const json& body) {
  std::optional<int64_t> id;
  if (auto it = body.find("playerId"); it != body.end() && it->is_string()) id = AccountStore::parsePlayerId(it->get<std::string>());
  if (!id || db.query("select 1 from account where id = $1", {*id}).empty())
    throw ApiError(404, "no_account", "no such player");
  return *id;
}

// The default covers a missing field only. A field that is present must be an integer of 0 or
// more, so null, 1.5 and -1 are refused with the field's name as the message.
int64_t intField(const json& body, const char* name, int64_t def) {
  auto it = body.find(name);
  if (it == body.end()) return def;
  if (!it->is_number_integer() || it->get<int64_t>() < 0) throw ApiError(422, "bad_field", std::string(name));
  return it->get<int64_t>();
}

// Shared by the route that writes the figures and the one that reads them, so both answer in the
// same shape.
json countersJson(const MatchCounters& c) {
  return {{"played", c.played}, {"won", c.won}, {"streak", c.streak}, {"bestStreak", c.bestStreak}};
}

}  // namespace

// Does nothing unless the testEndpoints option is set. The routes hold references to ctx and
// runner, so both must outlive the route table's use.
void GameServicesAdminRoutes::add(ServerContext& ctx, RequestRunner& runner) {
  if (!ctx.options.testEndpoints) return;
  using Work = std::function<HttpResponse(DbConnection&, const HttpRequest&)>;
  // Puts the same two steps before each handler: the peer check, which answers 403 at once, and
  // then the database queue for the given kind. The job keeps the request alive through its shared
  // pointer.
  auto admin = [&ctx, &runner](std::string method, std::string path, DbPool::Kind kind, Work work) {
    ctx.routes.add(std::move(method), std::move(path), [&runner, kind, work](std::shared_ptr<HttpRequest> req, Reply reply) {
      if (!req->fromLoopback)
        return reply(HttpResponse::error(403, "forbidden", "admin routes answer loopback peers only"));
      runner.run(kind, std::move(reply), [work, req](DbConnection& db) { return work(db, *req); });
    });
  };
  // This refers to the process-wide instance, so handlers that capture it by reference stay valid
  // after add returns.
  GameServices& gs = GameServices::shared();

  // {playerId, played, won, bestStreak}: the server-counted figures, as if
  // that many matches had been recorded.
  admin("POST", "/admin/gs/stats", DbPool::Kind::Write, [](DbConnection& db, const HttpRequest& req) {
    const json body = parseJsonObject(req.body);
    const int64_t account = accountOf(db, body);
    // The values are positional: played, won, streak, bestStreak. The running streak is fixed at
    // 0, in line with the statement below, so the answer shows what is stored.
    const MatchCounters c{intField(body, "played", 0), intField(body, "won", 0), 0, intField(body, "bestStreak", 0)};
    // Existing figures are replaced, not added to. The handler writes neither the wins board nor
    // achievements, but both depend on these figures later: with won at 12 a report to the wins
    // board is capped at 12, and the ten-win achievement can be completed.
    db.query(
        "insert into mp_stats (account_id, played, won, streak, best_streak) values ($1, $2, $3, 0, $4) "
        "on conflict (account_id) do update set played = excluded.played, won = excluded.won, "
        "streak = 0, best_streak = excluded.best_streak",
        {account, c.played, c.won, c.bestStreak});
    return HttpResponse::ok(countersJson(c));
  });
  // ?playerId= → {played, won, streak, bestStreak, matches:[{match, solved, winner, coins}]}
  admin("GET", "/admin/gs/stats", DbPool::Kind::Read, [](DbConnection& db, const HttpRequest& req) {
    // The query parameter is wrapped in an object shaped like a request body, so that accountOf
    // serves both kinds of route.
    const int64_t account = accountOf(db, {{"playerId", req.queryValue("playerId").value_or("")}});
    json out = countersJson(MatchStats::of(db, account));
    out["matches"] = json::array();
    for (const DbRow& r : db.query(
             "select match_id, solved, winner, coins from match_player where account_id = $1 order by match_id", {account}))
      out["matches"].push_back({{"match", r.str(0)}, {"solved", r.i64(1)}, {"winner", r.i64(2) != 0}, {"coins", r.i64(3)}});
    return HttpResponse::ok(out);
  });
  // {playerId, board, score}: the record set as it is (no cap, no best rule).
  admin("POST", "/admin/gs/record", DbPool::Kind::Write, [&ctx, &gs](DbConnection& db, const HttpRequest& req) {
    const json body = parseJsonObject(req.body);
    const int64_t account = accountOf(db, body);
    const std::string board = requireString(body, "board", 64);
    // set takes the board as given, so the id is checked against the catalogue first; otherwise a
    // typing error would create records on a board no route can list.
    if (!GameServicesCatalog::board(board)) throw ApiError(404, "unknown_leaderboard", board);
    // Goes straight to the board store instead of GameServices::report, which would cut the score
    // to the player's cap. A missing score is stored as 0.
    gs.boards().set(db, board, account, intField(body, "score", 0), ctx.clock.nowMs());
    return HttpResponse::ok({{"ok", true}});
  });
  // ?playerId= → {records:{board: score}, achievements:[id]}
  admin("GET", "/admin/gs/player", DbPool::Kind::Read, [&gs](DbConnection& db, const HttpRequest& req) {
    const int64_t account = accountOf(db, {{"playerId", req.queryValue("playerId").value_or("")}});
    // Boards without a score are left out of the object, so a test can tell "no record" from a
    // record of 0.
    json records = json::object();
    for (const BoardInfo& b : GameServicesCatalog::boards())
      if (auto s = gs.boards().score(db, b.id, account)) records[b.id] = *s;
    json done = json::array();
    // Lists stored achievements only, sorted by id so that a test can compare the answer directly.
    for (const DbRow& r : db.query("select achievement_id from achievement where account_id = $1 order by achievement_id",
                                   {account}))
      done.push_back(r.str(0));
    return HttpResponse::ok({{"records", records}, {"achievements", done}});
  });
  // {board, players:[{name, avatar, score}]}: new guest accounts with records.
  admin("POST", "/admin/gs/players", DbPool::Kind::Write, [&ctx, &gs](DbConnection& db, const HttpRequest& req) {
    const json body = parseJsonObject(req.body);
    const std::string board = requireString(body, "board", 64);
    if (!GameServicesCatalog::board(board)) throw ApiError(404, "unknown_leaderboard", board);
    const json players = body.value("players", json::array());
    // Checked before the transaction starts, so a list that is too long costs no database work.
    if (!players.is_array() || players.size() > 5000) throw ApiError(422, "bad_field", "players");
    const int64_t now = ctx.clock.nowMs();
    // One transaction covers the whole list. A bad entry throws before the commit is reached, so
    // the list is not committed in part.
    DbTransaction tx(db, true);
    json ids = json::array();
    for (const json& p : players) {
      if (!p.is_object()) throw ApiError(422, "bad_field", "players");
      const std::string name = optionalString(p, "name", 32).value_or("");
      // The device id is made of the board, the entry's position and the time. The position tells
      // entries of one request apart, and the time tells requests apart: the third player at time
      // 1000 ends in "-2-1000".
      const int64_t account = AccountStore::signIn(db, "device", "seed-" + board + "-" + std::to_string(ids.size()) +
                                                                     "-" + std::to_string(now),
                                                   true, name, intField(p, "avatar", 0), now);
      // The position is added to the time, so records of one request carry rising times in list
      // order: with now at 1000, the first three get 1000, 1001 and 1002. Equal scores can thus
      // still be told apart by time.
      gs.boards().set(db, board, account, intField(p, "score", 0), now + int64_t(ids.size()));
      ids.push_back(std::to_string(account));
    }
    tx.commit();
    return HttpResponse::ok({{"playerIds", ids}});
  });
}

}  // namespace qs
