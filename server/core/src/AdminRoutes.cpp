/*
 * Serves HTTP routes that let a test or load run seed and inspect the server: social users, the
 * clock, wallets, user data and bulk accounts. A request is first checked for a loopback peer,
 * then handed to the request runner, which calls the handler with a database connection. Handlers
 * turn a player id into an account with accountOf, which throws a 404 ApiError if there is none,
 * and then read or write through the stores. Both ways of giving a balance, the single wallet
 * route and the bulk route, go through setBalance, so the wallet row and its ledger move together.
 * The clock is shared server state: advancing it changes the time that later handlers stamp on
 * their rows.
 */
#include "server/AccountStore.h"
#include "server/DbTransaction.h"
#include "server/RequestRunner.h"
#include "server/Routes.h"
#include "server/SessionStore.h"
#include "server/Tokens.h"
#include "server/UserDataStore.h"
#include "server/WalletService.h"
#include "server/protocol/JsonBody.h"

namespace qs {
namespace {

using nlohmann::json;

// Resolves a player id to an account that exists. An absent id, one that does not parse and one
// without an account row all end in the same 404, so callers can use the result without another
// check.
int64_t accountOf(DbConnection& db, const std::optional<std::string>& playerId) {
  const auto id = playerId ? AccountStore::parsePlayerId(*playerId) : std::nullopt;
  if (!id || db.query("select 1 from account where id = $1", {*id}).empty())
    throw ApiError(404, "no_account", "no such player");
  return *id;
}

// Accepts the id as a JSON string or as an integer, so "42" and 42 name the same player. Any other
// type counts as absent, which accountOf then turns into its 404.
std::optional<std::string> playerField(const json& body) {
  auto it = body.find("playerId");
  if (it == body.end()) return std::nullopt;
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number_integer()) return std::to_string(it->get<int64_t>());
  return std::nullopt;
}

// Builds the wallet's history next to its present state. Rows come in wallet version order, with
// the creation time deciding between rows of one version, so the last balanceAfter can be held
// against the balance.
json ledgerOf(DbConnection& db, int64_t account) {
  json rows = json::array();
  // The column list and the indexes below belong together: r.str(0) is op_id and r.i64(6) is
  // created_at. A column added in the middle shifts the indexes after it. The context is parsed
  // without exceptions, so one malformed text does not fail the whole listing.
  for (const DbRow& r : db.query(
           "select op_id, delta, reason, context, balance_after, wallet_version, created_at from wallet_ledger "
           "where account_id = $1 order by wallet_version, created_at",
           {account}))
    rows.push_back({{"opId", r.str(0)},
                    {"delta", r.i64(1)},
                    {"reason", r.str(2)},
                    {"context", json::parse(r.str(3), nullptr, false)},
                    {"balanceAfter", r.i64(4)},
                    {"walletVersion", r.i64(5)},
                    {"createdAt", r.i64(6)}});
  const WalletState s = WalletService::state(db, account);
  return {{"balance", s.balance}, {"walletVersion", s.version}, {"ledger", rows}};
}

// Sets the balance through a ledger row of reason "admin", so the ledger
// still sums to the balance.
json setBalance(DbConnection& db, int64_t account, int64_t balance, int64_t now) {
  // The state is read inside the transaction because the delta is worked out from it. The ledger
  // insert, the wallet update and the ledger completion commit as one.
  DbTransaction tx(db, true);
  const WalletState before = WalletService::state(db, account);
  // The random part keeps op ids of separate calls apart. The update further down finds its row
  // again by account and op id.
  const std::string opId = "admin-" + Tokens::newToken().substr(0, 22);
  // The ledger holds the difference, not the target: going from 300 to 1000 writes a delta of 700,
  // and going from 1000 to 300 writes -700. Setting the balance it already has still writes a row,
  // with delta 0.
  db.query(
      "insert into wallet_ledger (account_id, op_id, currency, delta, reason, context, created_at) "
      "values ($1, $2, 'CN', $3, 'admin', '{}', $4)",
      {account, opId, balance - before.balance, now});
  // The update returns the new balance and version in one step. The account must already have its
  // 'CN' wallet row, since front() needs a returned row.
  const DbRow after = db.query(
                            "update wallet set balance = $2, version = version + 1 where account_id = $1 "
                            "and currency = 'CN' returning balance, version",
                            {account, balance})
                          .front();
  // The version is known once the wallet has been updated, so the ledger row is inserted first
  // without these two columns and completed here.
  db.query("update wallet_ledger set balance_after = $3, wallet_version = $4 where account_id = $1 and op_id = $2",
           {account, opId, after.i64(0), after.i64(1)});
  tx.commit();
  return {{"balance", after.i64(0)}, {"walletVersion", after.i64(1)}};
}

// Accounts with social identities "bulk-<prefix>-<i>", an opening balance and a
// session each (load runs).
json bulkAccounts(ServerContext& ctx, DbConnection& db, const json& body) {
  const int64_t count = body.value("count", 0);
  const int64_t balance = body.value("balance", 0);
  const std::string prefix = body.value("prefix", std::string("bulk"));
  // The whole request is refused before anything is written, so a bad count or balance leaves no
  // accounts behind.
  if (count < 1 || count > 20000 || balance < 0) throw ApiError(422, "bad_field", "count 1..20000, balance >= 0");
  const int64_t now = ctx.clock.nowMs();
  json out = json::array();
  DbTransaction tx(db, true);
  for (int64_t i = 0; i < count; ++i) {
    // The index starts at 0: prefix "run" with count 2 signs in the identities "run-0" and
    // "run-1". The argument true asks for accounts that do not exist yet to be created.
    const int64_t account =
        AccountStore::signIn(db, "social", prefix + "-" + std::to_string(i), true, std::nullopt, std::nullopt, now);
    const std::string token = SessionStore::issue(db, account, "social", now, ctx.config.sessionTtlSeconds * 1000);
    out.push_back({{"playerId", AccountStore::playerId(account)}, {"session", token}});
  }
  tx.commit();
  // Balances follow after the commit, with setBalance opening its own transaction per account. The
  // account number is read back from the playerId text placed in the answer, so that text has to
  // stay a plain decimal number.
  for (const json& a : out) setBalance(db, std::stoll(a["playerId"].get<std::string>()), balance, now);
  return {{"accounts", out}};
}

}  // namespace

// Without the testEndpoints option nothing is registered, so these paths do not exist on a normal
// server. The routes keep references to ctx and runner, which must therefore outlive them.
void AdminRoutes::add(ServerContext& ctx, RequestRunner& runner) {
  if (!ctx.options.testEndpoints) return;
  using Work = std::function<HttpResponse(DbConnection&, const HttpRequest&)>;
  // Wraps a handler with the peer check and the hand-over to the database pool. The kind picks the
  // queue: under SQLite, handlers that write need Kind::Write to run on the single writer thread.
  auto admin = [&ctx, &runner](std::string method, std::string path, DbPool::Kind kind, Work work) {
    ctx.routes.add(std::move(method), std::move(path),
                   [&runner, kind, work](std::shared_ptr<HttpRequest> req, Reply reply) {
                     // The check comes before the runner, so a refused request takes no place in
                     // the database queue.
                     if (!req->fromLoopback)
                       return reply(HttpResponse::error(403, "forbidden", "admin routes answer loopback peers only"));
                     // The job may run later on another thread. It holds the shared pointer to the
                     // request so that the body and the query are still there when the handler
                     // reads them.
                     runner.run(kind, std::move(reply), [work, req](DbConnection& db) { return work(db, *req); });
                   });
  };

  // {id, username, password, first_name, name}: a social-network user.
  admin("POST", "/admin/social/users", DbPool::Kind::Write, [](DbConnection& db, const HttpRequest& req) {
    const json body = parseJsonObject(req.body);
    const std::string id = requireString(body, "id", 18);
    // Only digits are allowed and the first may not be 0, so "42" passes while "042", "0" and "4a"
    // are refused. This leaves one spelling per number, which matters because the id is the
    // conflict key of the insert below.
    if (id.find_first_not_of("0123456789") != std::string::npos || id.front() == '0')
      throw ApiError(422, "bad_field", "a social user id is a decimal number");
    const std::string username = requireString(body, "username", 64);
    // The password is hashed before the insert, and the hash is what goes into the table.
    const std::string hash = Tokens::hashPassword(requireString(body, "password", 256));
    const std::string first = optionalString(body, "first_name", 64).value_or("");
    // Without a name the first name stands in, and without either both are stored as empty text.
    const std::string name = optionalString(body, "name", 128).value_or(first);
    // Posting an existing id again replaces the user's name fields and password hash, so a test
    // can repeat its setup.
    db.query(
        "insert into social_user (id, username, password_hash, first_name, name) values ($1, $2, $3, $4, $5) "
        "on conflict (id) do update set username = excluded.username, password_hash = excluded.password_hash, "
        "first_name = excluded.first_name, name = excluded.name",
        {id, username, hash, first, name});
    return HttpResponse::ok({{"id", id}});
  });
  // {advanceMs}: moves the server clock forward.
  admin("POST", "/admin/clock", DbPool::Kind::Read, [&ctx](DbConnection&, const HttpRequest& req) {
    const json body = parseJsonObject(req.body);
    // The 64-bit default also sets the type that is read, so steps beyond 2^31 ms, about 25 days,
    // fit. A missing field means a step of 0.
    const int64_t advance = body.value("advanceMs", int64_t{0});
    if (advance < 0) throw ApiError(422, "bad_field", "the clock only moves forward");
    ctx.clock.advance(advance);
    return HttpResponse::ok({{"nowMs", ctx.clock.nowMs()}});
  });
  admin("GET", "/admin/clock", DbPool::Kind::Read, [&ctx](DbConnection&, const HttpRequest&) {
    return HttpResponse::ok({{"nowMs", ctx.clock.nowMs()}});
  });
  // ?playerId= → {balance, walletVersion, ledger:[…]}
  admin("GET", "/admin/ledger", DbPool::Kind::Read, [](DbConnection& db, const HttpRequest& req) {
    return HttpResponse::ok(ledgerOf(db, accountOf(db, req.queryValue("playerId"))));
  });
  // {playerId, balance}
  admin("POST", "/admin/wallet", DbPool::Kind::Write, [&ctx](DbConnection& db, const HttpRequest& req) {
    const json body = parseJsonObject(req.body);
    // The default of -1 makes a missing balance fail the same check as a negative one. A forgotten
    // field therefore cannot empty a wallet, while an explicit 0 is allowed.
    const int64_t balance = body.value("balance", int64_t{-1});
    if (balance < 0) throw ApiError(422, "bad_field", "balance must be >= 0");
    return HttpResponse::ok(setBalance(db, accountOf(db, playerField(body)), balance, ctx.clock.nowMs()));
  });
  // {playerId, data:{key: value or null}}: stored as given, unchecked.
  admin("POST", "/admin/userdata", DbPool::Kind::Write, [&ctx](DbConnection& db, const HttpRequest& req) {
    const json body = parseJsonObject(req.body);
    const int64_t account = accountOf(db, playerField(body));
    // Without a data field an empty object is passed on. The answer is read back from the store,
    // so the caller sees what is held after the write.
    UserDataStore::writeRaw(db, account, body.value("data", json::object()), ctx.clock.nowMs());
    return HttpResponse::ok(UserDataStore::read(db, account));
  });
  admin("GET", "/admin/userdata", DbPool::Kind::Read, [](DbConnection& db, const HttpRequest& req) {
    return HttpResponse::ok(UserDataStore::read(db, accountOf(db, req.queryValue("playerId"))));
  });
  // The wallet invariants over every account, for load runs: no negative
  // balance, each balance equal to its ledger's sum, and the ledger's size.
  admin("GET", "/admin/wallet/check", DbPool::Kind::Read, [](DbConnection& db, const HttpRequest&) {
    // On consistent data both this count and the mismatch count are 0.
    const int64_t negative = db.query("select count(*) from wallet where balance < 0").front().i64(0);
    // The coalesce gives a wallet without ledger rows a sum of 0. Such a wallet matches with
    // balance 0 and counts as a mismatch with balance 5. The currency is compared too, so sums of
    // different currencies do not mix.
    const int64_t mismatched =
        db.query("select count(*) from wallet w where w.balance <> (select coalesce(sum(l.delta), 0) "
                 "from wallet_ledger l where l.account_id = w.account_id and l.currency = w.currency)")
            .front()
            .i64(0);
    const int64_t accounts = db.query("select count(*) from wallet").front().i64(0);
    // The size is given per reason, for instance {"admin": 2}, which lets a load run compare the
    // number of rows of a kind with the operations it sent.
    json rows = json::object();
    for (const DbRow& r : db.query("select reason, count(*) from wallet_ledger group by reason"))
      rows[r.str(0)] = r.i64(1);
    return HttpResponse::ok(
        {{"accounts", accounts}, {"negativeBalances", negative}, {"ledgerMismatches", mismatched}, {"ledgerRows", rows}});
  });
  // {count, balance, prefix}: accounts with sessions, for load runs.
  admin("POST", "/admin/accounts", DbPool::Kind::Write, [&ctx](DbConnection& db, const HttpRequest& req) {
    return HttpResponse::ok(bulkAccounts(ctx, db, parseJsonObject(req.body)));
  });
}

}  // namespace qs
