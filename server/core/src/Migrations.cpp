/*
 * Brings the schema up to date from the embedded migrations of the connection's dialect, in
 * ascending order of version and skipping those already recorded. Returns the highest version
 * reached, or 0 when the dialect has none.
 */
#include "server/Migrations.h"

#include "server/DbTransaction.h"

#include <algorithm>
#include <chrono>

namespace qs {

int Migrations::apply(DbConnection& db) {
  const bool pg = db.dialect() == DbDialect::Postgres;
  db.script(pg ? "create table if not exists schema_version (version int primary key, name text not null, "
                 "applied_at bigint not null)"
               : "create table if not exists schema_version (version integer primary key, name text not null, "
                 "applied_at integer not null)");
  std::vector<const Migration*> mine;
  for (const Migration& m : embedded())
    if (m.dialect == db.dialect()) mine.push_back(&m);
  std::sort(mine.begin(), mine.end(), [](auto* a, auto* b) { return a->version < b->version; });

  int reached = 0;
  for (const Migration* m : mine) {
    // The script and its schema_version row share one transaction, so a version is recorded only
    // together with its changes.
    DbTransaction tx(db, true);
    // The lock lasts until the transaction ends, so servers starting together take turns. The
    // check for the version has to follow it: the second server then sees the row the first one
    // committed.
    if (pg) db.query("select pg_advisory_xact_lock(7271)");
    const DbRows done = db.query("select 1 from schema_version where version = $1", {int64_t{m->version}});
    if (done.empty()) {
      db.script(m->sql);
      db.query("insert into schema_version (version, name, applied_at) values ($1, $2, $3)",
               {int64_t{m->version}, m->name,
                static_cast<int64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::system_clock::now().time_since_epoch())
                                         .count())});
    }
    tx.commit();
    reached = m->version;
  }
  return reached;
}

}  // namespace qs
