/*
 * Reads and writes the social network's tables: users, friendships, app requests, photos, events,
 * web sessions and login codes. It keeps no state of its own; the caller passes the connection,
 * and no method here begins or commits a transaction, so several statements are atomic together
 * only inside the caller's. A friendship is one row from the asker a to the asked b, pending until
 * accepted, and areFriends guards app requests and single photos. Session tokens and login codes
 * are returned once as plain text and stored as hashes.
 */
#include "server/SocialStore.h"

#include "server/SocialTokenStore.h"
#include "server/Tokens.h"
#include "server/protocol/ApiError.h"
#include "server/protocol/BearerToken.h"

namespace qs {
namespace {

using nlohmann::json;

// userOf reads these columns by position, and the joined queries below repeat them with a u.
// prefix, so all of them change together.
constexpr const char* kUserColumns = "id, username, first_name, name, picture is not null";

SocialUser userOf(const DbRow& r) { return {r.str(0), r.str(1), r.str(2), r.str(3), r.boolean(4)}; }

std::vector<SocialUser> users(DbConnection& db, const std::string& sql, const std::string& id) {
  std::vector<SocialUser> out;
  for (const DbRow& r : db.query(sql, {id})) out.push_back(userOf(r));
  return out;
}

// Names app requests and photos. The id is no permission by itself: photoFor still checks the
// viewer.
std::string newId() { return Tokens::newToken().substr(0, 20); }

}  // namespace

std::string SocialStore::createUser(DbConnection& db, const std::string& username, const std::string& password,
                                    const std::string& displayName, int64_t now) {
  if (!db.query("select 1 from social_user where username = $1", {username}).empty())
    throw ApiError(409, "username_taken", "that username is taken");
  // Ids are numbers kept as text, so max needs the cast: as text, "999" would beat "1001". The
  // first user of an empty table gets 1001, and an id that is not a number would break this query.
  const std::string id = std::to_string(
      db.query("select coalesce(max(cast(id as bigint)), 1000) + 1 from social_user").front().i64(0));
  // "Ada Lovelace" gives "Ada"; without a space find returns npos and the whole name is taken.
  const std::string first = displayName.substr(0, displayName.find(' '));
  db.query(
      "insert into social_user (id, username, password_hash, first_name, name, created_at) "
      "values ($1, $2, $3, $4, $5, $6)",
      {id, username, Tokens::hashPassword(password), first, displayName, now});
  return id;
}

// An unknown username and a wrong password give the same empty result, so the caller cannot tell
// them apart.
std::optional<std::string> SocialStore::login(DbConnection& db, const std::string& username,
                                              const std::string& password) {
  const DbRows rows = db.query("select id, password_hash from social_user where username = $1", {username});
  if (rows.empty() || !Tokens::verifyPassword(rows.front().str(1), password)) return std::nullopt;
  return rows.front().str(0);
}

std::optional<SocialUser> SocialStore::user(DbConnection& db, const std::string& id) {
  const DbRows rows = db.query(std::string("select ") + kUserColumns + " from social_user where id = $1", {id});
  if (rows.empty()) return std::nullopt;
  return userOf(rows.front());
}

std::optional<SocialUser> SocialStore::userByName(DbConnection& db, const std::string& username) {
  const DbRows rows =
      db.query(std::string("select ") + kUserColumns + " from social_user where username = $1", {username});
  if (rows.empty()) return std::nullopt;
  return userOf(rows.front());
}

void SocialStore::setPicture(DbConnection& db, const std::string& id, const std::string& png) {
  db.query("update social_user set picture = $2 where id = $1", {id, Tokens::toBase64(png)});
}

// Empty both for an unknown user and for one without an upload.
std::optional<std::string> SocialStore::uploadedPicture(DbConnection& db, const std::string& id) {
  const DbRows rows = db.query("select picture from social_user where id = $1 and picture is not null", {id});
  if (rows.empty()) return std::nullopt;
  return Tokens::fromBase64(rows.front().str(0));
}

// Returns true if the two are friends afterwards, false if the request is waiting. When b has
// already asked a, this counts as a's acceptance: with a pending row (7, 9), a request from 9 to 7
// accepts that row and adds none.
bool SocialStore::requestFriend(DbConnection& db, const std::string& a, const std::string& b, int64_t now) {
  if (a == b) throw ApiError(422, "bad_field", "you cannot befriend yourself");
  if (areFriends(db, a, b)) return true;
  if (!db.query("select 1 from social_friend where a = $1 and b = $2", {b, a}).empty()) {
    acceptFriend(db, a, b);
    return true;
  }
  // A repeated request keeps the first row and its time.
  db.query("insert into social_friend (a, b, accepted, created_at) values ($1, $2, false, $3) on conflict do nothing",
           {a, b, now});
  return false;
}

void SocialStore::acceptFriend(DbConnection& db, const std::string& me, const std::string& from) {
  // The returning clause yields a row only if the update hit one. An already accepted request
  // matches too, so accepting twice does not fail.
  if (db.query("update social_friend set accepted = true where a = $1 and b = $2 returning 1", {from, me}).empty())
    throw ApiError(404, "no_request", "that person has not asked to be your friend");
}

void SocialStore::makeFriends(DbConnection& db, const std::string& a, const std::string& b, int64_t now) {
  if (a == b) throw ApiError(422, "bad_field", "a user cannot befriend themselves");
  if (areFriends(db, a, b)) return;
  // areFriends was false, so a reverse row can only be a pending request. Left in place, it would
  // still show among a's incoming requests, and accepting it would make both list the other twice.
  db.query("delete from social_friend where a = $1 and b = $2", {b, a});
  db.query(
      "insert into social_friend (a, b, accepted, created_at) values ($1, $2, true, $3) "
      "on conflict (a, b) do update set accepted = true",
      {a, b, now});
}

// Either side may have asked, so both directions are tested; a pending row does not count.
bool SocialStore::areFriends(DbConnection& db, const std::string& a, const std::string& b) {
  return !db.query("select 1 from social_friend where accepted = true and ((a = $1 and b = $2) or (a = $2 and b = $1))",
                   {a, b})
              .empty();
}

// Relies on one accepted row per pair, whichever side asked, to name each friend once. The id
// settles equal first names and keeps the order stable.
std::vector<SocialUser> SocialStore::friends(DbConnection& db, const std::string& id) {
  return users(db,
               "select u.id, u.username, u.first_name, u.name, u.picture is not null from social_user u "
               "join social_friend f on f.accepted = true and ((f.a = $1 and f.b = u.id) or (f.b = $1 and f.a = u.id)) "
               "order by u.first_name, u.id",
               id);
}

// Oldest request first; outgoingRequests is the same query with the roles of a and b swapped.
std::vector<SocialUser> SocialStore::incomingRequests(DbConnection& db, const std::string& id) {
  return users(db,
               "select u.id, u.username, u.first_name, u.name, u.picture is not null from social_user u "
               "join social_friend f on f.accepted = false and f.b = $1 and f.a = u.id order by f.created_at, u.id",
               id);
}

std::vector<SocialUser> SocialStore::outgoingRequests(DbConnection& db, const std::string& id) {
  return users(db,
               "select u.id, u.username, u.first_name, u.name, u.picture is not null from social_user u "
               "join social_friend f on f.accepted = false and f.a = $1 and f.b = u.id order by f.created_at, u.id",
               id);
}

// One token row is enough whatever its state, since neither expiry nor revocation is looked at.
bool SocialStore::usesApp(DbConnection& db, const std::string& id) {
  return !db.query("select 1 from social_token where user_id = $1 limit 1", {id}).empty();
}

std::string SocialStore::appRequest(DbConnection& db, const std::string& sender, const std::vector<std::string>& to,
                                    const std::string& message, const std::string& title, const std::string& data,
                                    int64_t now) {
  // All recipients are checked before the first insert, so one stranger in the list refuses the
  // request with nothing written.
  for (const std::string& r : to)
    if (!areFriends(db, sender, r))
      throw ApiError(403, "not_a_friend", "an app request goes to friends only", {{"recipient", r}});
  const std::string id = newId();
  db.query("insert into social_apprequest (id, sender, message, title, data, created_at) values ($1, $2, $3, $4, $5, $6)",
           {id, sender, message, title, data, now});
  // A recipient named twice still gets one row.
  for (const std::string& r : to)
    db.query("insert into social_apprequest_to (request_id, recipient) values ($1, $2) on conflict do nothing", {id, r});
  return id;
}

// The sender's name comes from the user table at query time, not from the stored request.
json SocialStore::requestsFor(DbConnection& db, const std::string& recipient) {
  json out = json::array();
  for (const DbRow& r : db.query(
           "select q.id, q.sender, u.name, q.message, q.title, q.data, q.created_at from social_apprequest q "
           "join social_apprequest_to t on t.request_id = q.id join social_user u on u.id = q.sender "
           "where t.recipient = $1 order by q.created_at desc, q.id",
           {recipient}))
    out.push_back({{"id", r.str(0)},
                   {"from", {{"id", r.str(1)}, {"name", r.str(2)}}},
                   {"message", r.str(3)},
                   {"title", r.str(4)},
                   {"data", r.str(5)},
                   {"created_time", r.i64(6)}});
  return out;
}

// The bytes column holds the size of the PNG itself, not of its base64 text: 300 bytes are stored
// as 400 characters. Width and height go in as the caller gives them.
std::string SocialStore::addPhoto(DbConnection& db, const std::string& user, const std::string& png, int width,
                                  int height, const std::string& message, int64_t now) {
  const std::string id = newId();
  db.query(
      "insert into social_photo (id, user_id, message, png, bytes, width, height, created_at) "
      "values ($1, $2, $3, $4, $5, $6, $7, $8)",
      {id, user, message, Tokens::toBase64(png), int64_t(png.size()), int64_t(width), int64_t(height), now});
  return id;
}

// Leaves out the image data, which photoFor fetches one at a time. Testing friendship with exists
// instead of a join keeps a photo from appearing twice.
json SocialStore::photosVisibleTo(DbConnection& db, const std::string& viewer, size_t limit) {
  json out = json::array();
  for (const DbRow& r : db.query(
           "select p.id, p.user_id, u.name, p.message, p.bytes, p.width, p.height, p.created_at "
           "from social_photo p join social_user u on u.id = p.user_id where p.user_id = $1 or exists ("
           "select 1 from social_friend f where f.accepted = true and ((f.a = $1 and f.b = p.user_id) or "
           "(f.b = $1 and f.a = p.user_id))) order by p.created_at desc, p.id limit $2",
           {viewer, int64_t(limit)}))
    out.push_back({{"id", r.str(0)},
                   {"from", {{"id", r.str(1)}, {"name", r.str(2)}}},
                   {"message", r.str(3)},
                   {"bytes", r.i64(4)},
                   {"width", r.i64(5)},
                   {"height", r.i64(6)},
                   {"created_time", r.i64(7)}});
  return out;
}

std::string SocialStore::photoFor(DbConnection& db, const std::string& viewer, const std::string& photoId) {
  const DbRows rows = db.query("select user_id, png from social_photo where id = $1", {photoId});
  // A missing photo and one the viewer may not see get the same 404, so the answer does not reveal
  // that an id exists. The owner test comes first and spares a friendship query.
  if (rows.empty() || (rows.front().str(0) != viewer && !areFriends(db, viewer, rows.front().str(0))))
    throw ApiError(404, "no_photo", "no such photo");
  auto png = Tokens::fromBase64(rows.front().str(1));
  if (!png) throw ApiError(500, "internal", "a stored photo is damaged");
  return *png;
}

void SocialStore::logEvent(DbConnection& db, const std::optional<std::string>& user, const std::string& appId,
                           const std::string& event, int64_t now) {
  db.query("insert into social_event (user_id, app_id, event, created_at) values ($1, $2, $3, $4)",
           {user ? DbValue(*user) : DbValue(), appId, event, now});
}

// The returned token cannot be read back later, as only its hash is kept. The csrf value is stored
// as it is because webSession has to hand it out again.
std::string SocialStore::openWebSession(DbConnection& db, const std::string& user, int64_t now, int64_t ttlMs) {
  const std::string token = Tokens::newToken();
  db.query("insert into social_web_session (token_hash, user_id, csrf, expires_at) values ($1, $2, $3, $4)",
           {Tokens::hash(token), user, Tokens::newToken(), now + ttlMs});
  return token;
}

// A malformed token is turned away before any query. The comparison is strict, so a session is
// already over at expires_at itself.
std::optional<SocialWebSession> SocialStore::webSession(DbConnection& db, const std::string& token, int64_t now) {
  if (!wellFormedToken(token)) return std::nullopt;
  const DbRows rows = db.query(
      "select user_id, csrf from social_web_session where token_hash = $1 and revoked = false and expires_at > $2",
      {Tokens::hash(token), now});
  if (rows.empty()) return std::nullopt;
  return SocialWebSession{rows.front().str(0), rows.front().str(1)};
}

// The row stays and is only marked, which is enough for webSession to pass over it; an unknown
// token changes nothing.
void SocialStore::closeWebSession(DbConnection& db, const std::string& token) {
  db.query("update social_web_session set revoked = true where token_hash = $1", {Tokens::hash(token)});
}

std::string SocialStore::issueCode(DbConnection& db, const SocialAuthCode& code, int64_t now) {
  std::string scopes;
  // Scopes "a" and "b" become "a b", which redeemCode splits again, so a scope must not contain a
  // space.
  for (const auto& s : code.scopes) scopes += (scopes.empty() ? "" : " ") + s;
  const std::string text = Tokens::newToken();
  db.query(
      "insert into social_auth_code (code_hash, user_id, client_id, redirect_uri, code_challenge, scopes, expires_at) "
      "values ($1, $2, $3, $4, $5, $6, $7)",
      {Tokens::hash(text), code.userId, code.clientId, code.redirectUri, code.codeChallenge, scopes, now + kCodeTtlMs});
  return text;
}

// Checks and spends the code in one statement, so two callers with the same code cannot both get a
// row. The mark lasts only if the caller's transaction commits. Client, redirect address and
// challenge are handed back for the caller to compare.
std::optional<SocialAuthCode> SocialStore::redeemCode(DbConnection& db, const std::string& code, int64_t now) {
  if (!wellFormedToken(code)) return std::nullopt;
  const DbRows rows = db.query(
      "update social_auth_code set used = true where code_hash = $1 and used = false and expires_at > $2 "
      "returning user_id, client_id, redirect_uri, code_challenge, scopes",
      {Tokens::hash(code), now});
  if (rows.empty()) return std::nullopt;
  const DbRow& r = rows.front();
  return SocialAuthCode{r.str(0), r.str(1), r.str(2), r.str(3), SocialTokenStore::splitScopes(r.str(4))};
}

}  // namespace qs
