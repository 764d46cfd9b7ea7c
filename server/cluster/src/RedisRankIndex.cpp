/*
 * Answers leaderboard questions from a sorted set in Redis and keeps that set in step with the
 * database. ranksOf() and size() go through ask() and turn to SQL when it gives nothing, while
 * scoreAt() just returns nullopt. A nil answer means the set is not filled and leads through
 * scheduleFill() to fill(), which copies the records in pages under a token. Score changes go
 * through write() after commit; one that fails marks its board stale, and dropStale() deletes such
 * sets before the next read or write.
 */
#include "cluster/RedisRankIndex.h"

#include <chrono>
#include <iostream>
#include <limits>
#include <random>

namespace cluster {
namespace {

// KEYS: the set. ARGV: scores. → nil when the set is not filled, else
// {records, count above ARGV[1], ...}. The marker sits at -inf, below every
// score, so it never counts as higher.
constexpr const char* kAsk = R"lua(
if not redis.call('ZSCORE', KEYS[1], '*') then return false end
local out = {redis.call('ZCARD', KEYS[1]) - 1}
for i = 1, #ARGV do out[i + 1] = redis.call('ZCOUNT', KEYS[1], '(' .. ARGV[i], '+inf') end
return out
)lua";

// KEYS: the set. ARGV: a position. → nil when the set is not filled, {} past
// the end (the marker comes last), else {score}.
constexpr const char* kScoreAt = R"lua(
if not redis.call('ZSCORE', KEYS[1], '*') then return false end
local r = redis.call('ZREVRANGE', KEYS[1], ARGV[1], ARGV[1], 'WITHSCORES')
if #r == 0 or r[1] == '*' then return {} end
return {r[2]}
)lua";

// KEYS: set, next, building, gone. ARGV: account, score, exact ('1' may lower).
// A set that is not there is left alone (it is filled from the database).
constexpr const char* kUpdate = R"lua(
local function put(key)
  if ARGV[3] == '1' then redis.call('ZADD', key, ARGV[2], ARGV[1])
  else redis.call('ZADD', key, 'GT', ARGV[2], ARGV[1]) end
end
if redis.call('EXISTS', KEYS[1]) == 1 then put(KEYS[1]) end
if redis.call('EXISTS', KEYS[3]) == 1 then put(KEYS[2]); redis.call('SREM', KEYS[4], ARGV[1]) end
return 1
)lua";

// KEYS: set, next, building, gone. ARGV: account. While a fill runs the
// account is remembered, since a page read before the delete may bring it back.
constexpr const char* kRemove = R"lua(
redis.call('ZREM', KEYS[1], ARGV[1])
if redis.call('EXISTS', KEYS[3]) == 1 then
  redis.call('ZREM', KEYS[2], ARGV[1]); redis.call('SADD', KEYS[4], ARGV[1])
end
return 1
)lua";

// KEYS: set, next, building, gone. ARGV: token, ms. → 1 when this fill may start.
constexpr const char* kBegin = R"lua(
if redis.call('EXISTS', KEYS[1]) == 1 then return 0 end
if not redis.call('SET', KEYS[3], ARGV[1], 'NX', 'PX', ARGV[2]) then return 0 end
redis.call('DEL', KEYS[2], KEYS[4])
redis.call('ZADD', KEYS[2], '-inf', '*')
return 1
)lua";

// KEYS: next, building. ARGV: token, ms, score, account, ... → 0 when the fill lost its turn.
constexpr const char* kFillPage = R"lua(
if redis.call('GET', KEYS[2]) ~= ARGV[1] then return 0 end
redis.call('PEXPIRE', KEYS[2], ARGV[2])
if #ARGV > 2 then redis.call('ZADD', KEYS[1], 'GT', unpack(ARGV, 3)) end
return 1
)lua";

// KEYS: set, next, building, gone. ARGV: token.
constexpr const char* kFinish = R"lua(
if redis.call('GET', KEYS[3]) ~= ARGV[1] then return 0 end
for _, account in ipairs(redis.call('SMEMBERS', KEYS[4])) do redis.call('ZREM', KEYS[2], account) end
redis.call('RENAME', KEYS[2], KEYS[1])
redis.call('DEL', KEYS[3], KEYS[4])
return 1
)lua";

// KEYS: next, building, gone. ARGV: token. A fill that failed gives its turn back.
constexpr const char* kAbandon = R"lua(
if redis.call('GET', KEYS[2]) == ARGV[1] then redis.call('DEL', KEYS[1], KEYS[2], KEYS[3]) end
return 1
)lua";

// The scripts on all four keys take them in this order, as KEYS[1] to KEYS[4].
struct Keys {
  std::string set, next, building, gone;
};

Keys keysOf(const std::string& board) {
  const std::string set = "qs:lb:" + board;
  return {set, set + ":next", set + ":building", set + ":gone"};
}

// The common start of a command on all four keys; callers append the script's ARGV values after
// it.
std::vector<std::string> eval(const char* script, const Keys& k) {
  return {"EVAL", script, "4", k.set, k.next, k.building, k.gone};
}

int64_t nowNs() { return std::chrono::steady_clock::now().time_since_epoch().count(); }

// Tells one fill from another: the page, finish and abandon scripts compare it with the building
// key before they touch anything.
std::string newToken() {
  std::random_device device;
  return std::to_string(device()) + "-" + std::to_string(device());
}

}  // namespace

RedisRankIndex::RedisRankIndex(std::shared_ptr<RedisPool> redis, qs::DbPool* fills)
    : redis_(std::move(redis)), fills_(fills) {}

int64_t RedisRankIndex::rankOf(qs::DbConnection& db, const std::string& board, int64_t score) {
  return ranksOf(db, board, {score}).front();
}

std::vector<int64_t> RedisRankIndex::ranksOf(qs::DbConnection& db, const std::string& board,
                                             const std::vector<int64_t>& scores) {
  if (auto answer = ask(board, scores)) {
    std::vector<int64_t> ranks;
    // The first number is the record count, so the count for scores[i] sits at i + 1. With records
    // 90, 80, 80 and 70, one score is above 80, so both 80s get rank 2.
    for (size_t i = 0; i < scores.size(); ++i) ranks.push_back((*answer)[i + 1] + 1);
    return ranks;
  }
  ++fromSql_;
  return sql_.ranksOf(db, board, scores);
}

std::optional<int64_t> RedisRankIndex::scoreAt(qs::DbConnection&, const std::string& board, int64_t position) {
  try {
    dropStale();
    const RedisValue v = redis_->run({"EVAL", kScoreAt, "1", keysOf(board).set, std::to_string(position)});
    // Only nil means an unfilled set. An empty array means the position is past the last record,
    // which calls for no fill.
    if (v.nil()) scheduleFill(board);
    if (v.kind != RedisValue::Kind::Array || v.items.size() != 1) return std::nullopt;
    ++fromRedis_;
    return std::stoll(v.items.front().text);
  } catch (const RedisDown&) {
    return std::nullopt;
  } catch (const std::logic_error&) {  // not a whole number
    return std::nullopt;
  }
}

int64_t RedisRankIndex::size(qs::DbConnection& db, const std::string& board) {
  // With no scores the script returns the record count alone, already without the marker.
  if (auto answer = ask(board, {})) return answer->front();
  ++fromSql_;
  return sql_.size(db, board);
}

std::optional<std::vector<int64_t>> RedisRankIndex::ask(const std::string& board,
                                                         const std::vector<int64_t>& scores) {
  try {
    // Comes first so that a set known to have missed a write is not read. If Redis is still away
    // this throws, and the result is nullopt.
    dropStale();
    std::vector<std::string> args = {"EVAL", kAsk, "1", keysOf(board).set};
    for (int64_t s : scores) args.push_back(std::to_string(s));
    const RedisValue v = redis_->run(args);
    if (v.nil()) {
      scheduleFill(board);
      return std::nullopt;
    }
    // Three scores must bring four numbers; ranksOf() indexes the answer relying on this.
    if (v.kind != RedisValue::Kind::Array || v.items.size() != scores.size() + 1) return std::nullopt;
    std::vector<int64_t> out;
    for (const RedisValue& item : v.items) {
      if (item.kind != RedisValue::Kind::Integer) return std::nullopt;
      out.push_back(item.integer);
    }
    ++fromRedis_;
    return out;
  } catch (const RedisDown&) {
    return std::nullopt;
  }
}

void RedisRankIndex::updated(qs::DbConnection& db, const std::string& board, int64_t accountId, int64_t score,
                             bool exact) {
  // The values are captured by copy because the callback runs after this call has returned; it
  // also holds this, so the index must still exist at commit.
  db.onCommitted([this, board, accountId, score, exact] {
    write(board, kUpdate, {std::to_string(accountId), std::to_string(score), exact ? "1" : "0"});
  });
}

void RedisRankIndex::removed(qs::DbConnection& db, const std::string& board, int64_t accountId) {
  db.onCommitted([this, board, accountId] { write(board, kRemove, {std::to_string(accountId)}); });
}

// The pool throws RedisDown for a lost connection, a pause and an error reply alike, so each of
// them marks the board stale. If dropStale() throws first, the write is not sent and its board is
// marked as well.
void RedisRankIndex::write(const std::string& board, const char* script, std::vector<std::string> args) {
  try {
    dropStale();
    std::vector<std::string> command = eval(script, keysOf(board));
    command.insert(command.end(), args.begin(), args.end());
    redis_->run(command);
  } catch (const RedisDown&) {
    markStale(board);
  }
}

void RedisRankIndex::markStale(const std::string& board) {
  std::lock_guard lock(mutex_);
  stale_.insert(board);
  anyStale_ = true;
}

void RedisRankIndex::dropStale() {
  // Spares the lock and the copy in the usual case, when no board is stale.
  if (!anyStale_) return;
  std::set<std::string> boards;
  {
    std::lock_guard lock(mutex_);
    // Works on a copy so that the mutex is not held during the trips to Redis.
    boards = stale_;
  }
  for (const std::string& board : boards) {
    const Keys k = keysOf(board);
    // Deleting the building key also ends a fill in progress, which may have missed the same
    // write: its next page or its finish no longer finds its token and returns 0.
    redis_->run({"DEL", k.set, k.next, k.building, k.gone});  // throws while Redis is still away
    // The board is forgotten only after its delete went through. When the delete throws, this
    // board and those after it stay stale for the next call.
    std::lock_guard lock(mutex_);
    stale_.erase(board);
    anyStale_ = !stale_.empty();
  }
}

void RedisRankIndex::scheduleFill(const std::string& board) {
  if (!fills_) return;
  {
    std::lock_guard lock(mutex_);
    int64_t& next = nextFillNs_[board];
    if (nowNs() < next) return;
    // Moved on under the lock, so threads that meet the same missing set together submit one job,
    // and a fill that keeps failing is tried at most once a second per board by this process.
    next = nowNs() + std::chrono::nanoseconds(std::chrono::seconds(1)).count();
  }
  fills_->submit(qs::DbPool::Kind::Read, [this, board](qs::DbConnection* db, const char*) {
    if (!db) return;
    try {
      fill(*db, board);
    } catch (const std::exception& e) {
      std::cerr << "quibbly-server: leaderboard " << board << ": filling its Redis set failed: " << e.what() << "\n";
    }
  });
}

// Claims the board with kBegin, which refuses when the set exists or another token is held. If a
// page fails, by SQL or by Redis, the claim is given back and the exception goes on to the caller.
bool RedisRankIndex::fill(qs::DbConnection& db, const std::string& board) {
  const Keys k = keysOf(board);
  const std::string token = newToken(), ttl = std::to_string(kBuildingMs);
  std::vector<std::string> begin = eval(kBegin, k);
  begin.insert(begin.end(), {token, ttl});
  if (redis_->run(begin).integer != 1) return false;
  try {
    return fillPages(db, board, token);
  } catch (const std::exception&) {
    try {
      // Runs even while the pool is paused, since the failure that led here may have caused the
      // pause. Otherwise the claim would block other fills until it expires.
      redis_->run({"EVAL", kAbandon, "3", k.next, k.building, k.gone, token}, true);
    } catch (const RedisDown&) {
      // the token expires by itself
    }
    throw;
  }
}

// Pages by account id rather than by offset, so rows added or deleted meanwhile do not shift the
// pages. 2500 records come as 1000, 1000 and 500, and the short page ends the loop; 2000 records
// take a third, empty page.
bool RedisRankIndex::fillPages(qs::DbConnection& db, const std::string& board, const std::string& token) {
  const Keys k = keysOf(board);
  const std::string ttl = std::to_string(kBuildingMs);
  int64_t after = std::numeric_limits<int64_t>::min(), records = 0;
  for (;;) {
    const qs::DbRows rows = db.query(
        "select account_id, score from leaderboard_record where board_id = $1 and account_id > $2 "
        "order by account_id limit $3",
        {board, after, int64_t{kPage}});
    std::vector<std::string> page = {"EVAL", kFillPage, "2", k.next, k.building, token, ttl};
    for (const qs::DbRow& r : rows) {
      // Score before account, the order in which ZADD takes its pairs.
      page.push_back(std::to_string(r.i64(1)));
      page.push_back(std::to_string(r.i64(0)));
      after = r.i64(0);
    }
    // Sent even for an empty page, as it also checks the token and renews its expiry. A 0 means
    // the turn is lost, and the fill stops without touching the keys, which may belong to another
    // fill by now.
    if (redis_->run(page).integer != 1) return false;
    records += int64_t(rows.size());
    if (rows.size() < size_t(kPage)) break;
  }
  // Takes out the accounts removed during the fill, then renames the finished set into place
  // within one script, so readers never see a partly filled set.
  if (redis_->run({"EVAL", kFinish, "4", k.set, k.next, k.building, k.gone, token}).integer != 1) return false;
  std::cerr << "quibbly-server: leaderboard " << board << ": Redis set filled with " << records << " records\n";
  return true;
}

}  // namespace cluster
