// The game services under /gs/v1: sign-in, the two leaderboards and the
// achievements. Guests use their device session, social players their backend
// session; every route works on the caller's own records only.
#include "server/DbTransaction.h"
#include "server/GameServices.h"
#include "server/GameServicesCatalog.h"
#include "server/RequestRunner.h"
#include "server/Routes.h"
#include "server/SessionStore.h"
#include "server/protocol/BearerToken.h"
#include "server/protocol/GameServicesBodies.h"

#include <algorithm>

namespace qs {
namespace {

using nlohmann::json;

// The session kinds the runner is asked to admit on these routes. A route with narrower needs,
// such as taking over a guest's records, checks the caller's kind itself.
const std::vector<std::string> kAnyPlayer = {"social", "device"};

// Lets only catalogue boards through, so later calls need no check of their own. The returned
// reference points into the request's parameters and is valid as long as the request is.
const std::string& boardOf(const HttpRequest& req) {
  const std::string& id = req.params.at("board");
  if (!GameServicesCatalog::board(id)) throw ApiError(404, "unknown_leaderboard", "no such leaderboard");
  return id;
}

// Gives JSON null when the player has no record. The listing passes that null on as "me", while
// the /me route turns it into a 404. The rank is looked up from the score.
json meOf(DbConnection& db, GameServices& gs, const std::string& board, int64_t account) {
  const auto score = gs.boards().score(db, board, account);
  if (!score) return nullptr;
  return {{"score", *score}, {"rank", gs.boards().rankOf(db, board, *score)}};
}

// POST /gs/v1/signin {deviceSession?} → {playerId, kind, moved}. A social
// player passing the device session it played under as a guest takes that
// guest's records along.
HttpResponse signIn(ServerContext& ctx, GameServices& gs, DbConnection& db, const Caller& caller,
                    const HttpRequest& req) {
  // Stays 0 for a plain sign-in without a device session, which then writes nothing here.
  int64_t moved = 0;
  if (auto device = parseGsSignIn(req.body)) {
    // A guest cannot take over another guest's records, so the caller's kind is checked before the
    // device token is looked at.
    if (caller.kind != "social") throw ApiError(403, "wrong_session_kind", "only a social player takes a guest's records");
    // parseBearer expects the form of an Authorization header, so the prefix is put in front to
    // reuse its checks.
    const auto token = parseBearer("Bearer " + *device);
    if (!token) throw ApiError(422, "bad_field", "deviceSession is malformed");
    const int64_t now = ctx.clock.nowMs();
    // Checking the guest's session and moving its records share one transaction. claim deletes
    // from the guest as it adds to the player, so a stop halfway must not be committed.
    DbTransaction tx(db, true);
    const Caller guest = SessionStore::authenticate(db, *token, now, ctx.config.sessionTtlSeconds * 1000, false);
    // The second token has to belong to a device session. Without this check a social player's
    // records could be moved, and removed from that player, in the same way.
    if (guest.kind != "device") throw ApiError(403, "wrong_session_kind", "deviceSession is not a guest's session");
    moved = gs.claim(db, guest.accountId, caller.accountId, now);
    tx.commit();
  }
  return HttpResponse::ok({{"playerId", std::to_string(caller.accountId)}, {"kind", caller.kind}, {"moved", moved}});
}

// GET /gs/v1/leaderboards/{board}?view=top|around|friends&limit=N
HttpResponse listing(GameServices& gs, DbConnection& db, const Caller& caller, const HttpRequest& req) {
  const std::string& board = boardOf(req);
  // The request is parsed before the board is queried, and the later branches rely on the view and
  // limit it yields.
  const BoardListing asked = parseBoardListing(req.query);
  const int limit = asked.limit;
  const std::string& view = asked.view;
  std::vector<BoardEntry> rows;
  if (view == "top") {
    rows = gs.boards().top(db, board, limit);
  } else if (view == "around") {
    rows = gs.boards().around(db, board, caller.accountId, limit);
  } else {
    // Asks for up to 100 friends and adds the caller, so players see themselves among their
    // friends and the list is not empty for a player without any.
    std::vector<int64_t> accounts = gs.friends().friendsOf(db, caller.accountId, 100);
    accounts.push_back(caller.accountId);
    rows = gs.boards().among(db, board, accounts, limit);
  }
  // Entries are written with the caller's account id at hand, since the same row can belong to the
  // caller or to someone else.
  json entries = json::array();
  for (const BoardEntry& e : rows) entries.push_back(e.toJson(caller.accountId));
  // The total is the size of the whole board, also for the friends view, so it can be larger than
  // the number of entries. "me" is filled in even if the caller's row falls outside the limit.
  return HttpResponse::ok({{"board", board}, {"view", view}, {"total", gs.boards().size(db, board)},
                           {"me", meOf(db, gs, board, caller.accountId)}, {"entries", entries}});
}

// POST /gs/v1/leaderboards/{board} {score} → {score, rank, accepted}
HttpResponse submit(ServerContext& ctx, GameServices& gs, DbConnection& db, const Caller& caller,
                    const HttpRequest& req) {
  const std::string& board = boardOf(req);
  const int64_t score = parseScoreReport(req.body);
  // report reads the cap, submits the score and looks up the rank. One transaction keeps these
  // steps together.
  DbTransaction tx(db, true);
  json answer = gs.report(db, board, caller.accountId, score, ctx.clock.nowMs());
  tx.commit();
  return HttpResponse::ok(answer);
}

// POST /gs/v1/achievements/{id}/progress {percent} → {completed}
HttpResponse progress(ServerContext& ctx, GameServices& gs, DbConnection& db, const Caller& caller,
                      const HttpRequest& req) {
  const double percent = parseProgressReport(req.body);
  const std::string& id = req.params.at("id");
  // The id is checked before the percentage, so an unknown achievement gives a 404 at 50 percent
  // as well as at 100.
  if (!GameServicesCatalog::achievement(id)) throw ApiError(404, "unknown_achievement", "no such achievement");
  // Partial progress is not stored: 99.5 answers completed false and leaves no row. It also
  // answers false if the achievement was completed earlier.
  if (percent < 100) return HttpResponse::ok({{"id", id}, {"completed", false}});
  DbTransaction tx(db, true);
  // Throws a 422 if the match counters do not meet the achievement's rule, in which case the
  // commit below is not reached.
  gs.complete(db, caller.accountId, id, ctx.clock.nowMs());
  tx.commit();
  return HttpResponse::ok({{"id", id}, {"completed", true}});
}

}  // namespace

void GameServicesRoutes::add(ServerContext& ctx, RequestRunner& runner) {
  GameServices& gs = GameServices::shared();
  using Kind = DbPool::Kind;
  // Binds a handler to a path behind authentication. The runner resolves the session first and
  // hands over the caller, so handlers take the account from there and not from the request. The
  // job copies the shared pointer to keep the request's parameters and body alive.
  auto route = [&ctx, &runner](const char* method, const char* path, Kind kind,
                               std::function<HttpResponse(DbConnection&, const Caller&, const HttpRequest&)> work) {
    ctx.routes.add(method, path, [&runner, kind, work](std::shared_ptr<HttpRequest> req, Reply reply) {
      runner.authed(kind, *req, std::move(reply), kAnyPlayer,
                    [work, req](DbConnection& db, const Caller& caller) { return work(db, caller, *req); });
    });
  };
  route("POST", "/gs/v1/signin", Kind::Write,
        [&ctx, &gs](DbConnection& db, const Caller& c, const HttpRequest& r) { return signIn(ctx, gs, db, c, r); });
  // The board is checked inside the job, so an unknown board and a missing record both give a 404
  // but with different error codes.
  route("GET", "/gs/v1/leaderboards/{board}/me", Kind::Read, [&gs](DbConnection& db, const Caller& c, const HttpRequest& r) {
    json me = meOf(db, gs, boardOf(r), c.accountId);
    if (me.is_null()) throw ApiError(404, "no_record", "no score on this leaderboard yet");
    return HttpResponse::ok(me);
  });
  route("GET", "/gs/v1/leaderboards/{board}", Kind::Read,
        [&gs](DbConnection& db, const Caller& c, const HttpRequest& r) { return listing(gs, db, c, r); });
  route("POST", "/gs/v1/leaderboards/{board}", Kind::Write,
        [&ctx, &gs](DbConnection& db, const Caller& c, const HttpRequest& r) { return submit(ctx, gs, db, c, r); });
  route("GET", "/gs/v1/achievements", Kind::Read, [&gs](DbConnection& db, const Caller& c, const HttpRequest&) {
    return HttpResponse::ok({{"achievements", gs.achievements(db, c.accountId)}});
  });
  // The kind is Write although a report below 100 percent writes nothing, because the queue is
  // chosen before the body is parsed.
  route("POST", "/gs/v1/achievements/{id}/progress", Kind::Write,
        [&ctx, &gs](DbConnection& db, const Caller& c, const HttpRequest& r) { return progress(ctx, gs, db, c, r); });
}

}  // namespace qs
