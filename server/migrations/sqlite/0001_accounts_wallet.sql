-- Accounts, sign-in identities, sessions, user data and the coin wallet with
-- its ledger. Times are milliseconds of the server clock.
create table account (
  id integer primary key autoincrement,
  created_at integer not null,
  display_name text not null default '',
  avatar integer not null default 0,
  disabled integer not null default 0
);
create table identity (
  provider text not null,          -- 'social' | 'device'
  subject text not null,
  account_id integer not null references account(id),
  primary key (provider, subject)
);
create table session (
  token_hash text primary key,     -- hex BLAKE2b-256 of the token; the token itself is never stored
  account_id integer not null references account(id),
  kind text not null,              -- the identity provider it was issued for
  expires_at integer not null,
  revoked integer not null default 0
);
create index session_account on session (account_id);
create table user_data (
  account_id integer not null references account(id),
  key text not null,
  value text not null check (length(value) <= 4096),
  version integer not null default 1,
  updated_at integer not null,
  primary key (account_id, key)
);
create table wallet (
  account_id integer not null references account(id),
  currency text not null,
  balance integer not null check (balance >= 0),
  version integer not null default 0,
  primary key (account_id, currency)
);
create table wallet_ledger (
  account_id integer not null,
  op_id text not null,
  currency text not null,
  delta integer not null,
  reason text not null,
  context text not null default '{}',
  balance_after integer,
  wallet_version integer,
  created_at integer not null,
  primary key (account_id, op_id)
);
create index wallet_ledger_reason on wallet_ledger (account_id, reason, created_at);
create table social_user (
  id text primary key,             -- decimal id, e.g. '42'
  username text unique not null,
  password_hash text not null,
  first_name text not null,
  name text not null
);
create table social_token (
  token_hash text primary key,
  user_id text not null references social_user(id),
  scopes text not null,            -- space-separated
  expires_at integer not null,
  revoked integer not null default 0
);
