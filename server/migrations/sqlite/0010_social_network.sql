-- The stand-in social network: profile pictures, friendships, app requests,
-- photo posts, app events, the web page's sessions and the authorization
-- codes of the native-app login. Pictures and photos are stored as base64 PNG.
alter table social_user add column created_at integer not null default 0;
alter table social_user add column picture text;
create table social_friend (
  a text not null references social_user(id),   -- who asked
  b text not null references social_user(id),   -- who was asked
  accepted integer not null default 0,
  created_at integer not null,
  primary key (a, b)
);
create index social_friend_b on social_friend (b);
create table social_apprequest (
  id text primary key,
  sender text not null references social_user(id),
  message text not null,
  title text not null,
  data text not null,
  created_at integer not null
);
create table social_apprequest_to (
  request_id text not null references social_apprequest(id),
  recipient text not null references social_user(id),
  primary key (request_id, recipient)
);
create index social_apprequest_to_recipient on social_apprequest_to (recipient);
create table social_photo (
  id text primary key,
  user_id text not null references social_user(id),
  message text not null,
  png text not null,
  bytes integer not null,
  width integer not null,
  height integer not null,
  created_at integer not null
);
create index social_photo_user on social_photo (user_id, created_at);
create table social_event (
  id integer primary key autoincrement,
  user_id text,
  app_id text not null,
  event text not null,
  created_at integer not null
);
create table social_web_session (
  token_hash text primary key,
  user_id text not null references social_user(id),
  csrf text not null,
  expires_at integer not null,
  revoked integer not null default 0
);
create table social_auth_code (
  code_hash text primary key,
  user_id text not null references social_user(id),
  client_id text not null,
  redirect_uri text not null,
  code_challenge text not null,
  scopes text not null,
  expires_at integer not null,
  used integer not null default 0
);
