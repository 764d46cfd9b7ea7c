-- The server's own match results and per-account counters (read by the game
-- services to check reported wins), the leaderboards and the achievements.
-- Times are milliseconds of the server clock.
create table match_result (
  id text primary key,
  room text not null,
  started_at integer not null,
  ended_at integer not null,
  levels text not null,            -- JSON array of the ten level numbers
  bot_match integer not null,
  bots integer not null default 0
);
create table match_player (
  match_id text not null references match_result(id),
  account_id integer not null,
  actor integer not null,
  solved integer not null,
  winner integer not null,
  coins integer not null default 0,
  primary key (match_id, account_id)
);
create table mp_stats (
  account_id integer primary key,
  played integer not null default 0,
  won integer not null default 0,
  streak integer not null default 0,     -- wins in a row with at least 5 solved
  best_streak integer not null default 0
);
create table leaderboard_record (
  board_id text not null,
  account_id integer not null,
  score integer not null check (score >= 0),
  updated_at integer not null,
  primary key (board_id, account_id)
);
create index leaderboard_rank on leaderboard_record (board_id, score);
create table achievement (
  account_id integer not null,
  achievement_id text not null,
  unlocked_at integer not null,
  primary key (account_id, achievement_id)
);
