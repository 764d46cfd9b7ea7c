/*
 * Builds the social site's HTML pages as strings. Each public page method joins small fragments
 * into a body and passes it to layout, which adds the head, the style sheet and, for a logged-in
 * user, the navigation. Plain text is escaped with e() where it enters a fragment, while finished
 * fragments are joined as they are. Nothing here keeps state or reads the database, so callers
 * supply the users, lists, times and csrf value.
 */
#include "server/SocialPages.h"

#include "SocialPagesStyle.h"
#include "server/protocol/FormBody.h"

namespace qs {
namespace {

using nlohmann::json;

// Used for text and for double-quoted attribute values alike. Apply it once per value: a second
// pass would show "&amp;" to the reader.
std::string e(const std::string& s) { return htmlEscape(s); }

// The size is used for both sides of a square. The "&amp;" is the escaped form of the & that joins
// the two query parameters inside an attribute.
std::string picture(const std::string& id, int size) {
  return "<img class=\"pic\" alt=\"\" src=\"/social/v1/picture/" + e(id) + "?width=" + std::to_string(size) +
         "&amp;height=" + std::to_string(size) + "\">";
}

// The title is escaped here, but content goes in as it is, so a caller must have escaped any user
// text in it.
std::string layout(const std::string& title, const std::optional<PageUser>& me, const std::string& tab,
                   const std::string& content) {
  std::string nav;
  // Without a user there is no navigation and no logout form, as on the login and signup pages.
  if (me) {
    // The path does double duty: it completes the link and is compared with tab to mark the
    // current page, so tab must be one of these path words or empty.
    auto link = [&](const char* path, const char* name) {
      return std::string("<a href=\"/social/") + path + "\"" + (tab == path ? " class=\"on\"" : "") + ">" + name +
             "</a>";
    };
    // Logout is a form post with the csrf value and not a link, so following or preloading an
    // address cannot trigger it.
    nav = "<nav>" + link("friends", "Friends") + link("requests", "Requests") + link("photos", "Photos") +
          "</nav><div class=\"me\"><img alt=\"\" src=\"/social/v1/picture/" + e(me->id) +
          "?width=72&amp;height=72\">" + e(me->name) +
          "</div><form method=\"post\" action=\"/social/logout\"><input type=\"hidden\" name=\"csrf\" value=\"" +
          e(me->csrf) + "\"><button class=\"btn grey small\" id=\"logout\">Log out</button></form>";
  }
  return "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\">"
         "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\"><title>" +
         e(title) + " · Chatterbox</title><style>" + kSocialCss + "</style></head><body><header class=\"top\">" +
         "<a class=\"brand\" href=\"/social/\">chatter<span>box</span></a>" + nav + "</header><main>" + content +
         "</main></body></html>";
}

// Empty text gives no box, so callers can pass their notice and error without testing them first.
std::string note(const std::string& text, bool ok) {
  if (text.empty()) return "";
  return std::string("<div class=\"note ") + (ok ? "ok" : "err") + "\">" + e(text) + "</div>";
}

// Escapes the name as well as the value, since authorize passes keys from a map through here.
std::string hidden(const std::string& name, const std::string& value) {
  return "<input type=\"hidden\" name=\"" + e(name) + "\" value=\"" + e(value) + "\">";
}

// The right-hand part is inserted as ready HTML, such as a form or a label; an empty string leaves
// that side bare. The caller escapes what it puts there.
std::string userRow(const SocialUser& u, const std::string& right) {
  return "<div class=\"row\">" + picture(u.id, 104) + "<div class=\"who\"><b>" + e(u.name) + "</b><small>@" +
         e(u.username) + "</small></div>" + right + "</div>";
}

// A scope without a wording of its own is shown by its raw name, so the consent page still lists
// it. The result is not escaped here; authorize does that.
std::string permissionText(const std::string& scope) {
  if (scope == "public_profile") return "See your name and profile picture";
  if (scope == "user_friends") return "See your friends list, to invite them";
  if (scope == "publish_actions") return "Post photos to your timeline for you";
  return scope;
}

}  // namespace

std::string SocialPages::ago(int64_t then, int64_t now) {
  // Both times are in milliseconds. A time slightly in the future is clamped to 0 and reads "just
  // now" instead of giving a negative age.
  const int64_t s = std::max<int64_t>(0, (now - then) / 1000);
  auto unit = [](int64_t n, const char* one) {
    return std::to_string(n) + " " + one + (n == 1 ? "" : "s") + " ago";
  };
  if (s < 60) return "just now";
  // Division rounds down: 90 s is "1 minute ago", 3599 s is "59 minutes ago" and 7200 s is "2
  // hours ago". Days are the largest unit, so old entries show a growing day count.
  if (s < 3600) return unit(s / 60, "minute");
  if (s < 86400) return unit(s / 3600, "hour");
  return unit(s / 86400, "day");
}

// After a failed attempt the username is filled in again, while the password field always starts
// empty. An empty error shows no box.
std::string SocialPages::login(const std::string& error, const std::string& username) {
  return layout("Log in", std::nullopt, "",
                "<div class=\"card narrow\"><h1>Welcome back!</h1><p class=\"sub\">Log in to see your friends, "
                "game invites and photos.</p>" +
                    note(error, false) +
                    "<form method=\"post\" action=\"/social/login\"><label for=\"username\">Username</label>"
                    "<input type=\"text\" id=\"username\" name=\"username\" autocomplete=\"username\" value=\"" +
                    e(username) +
                    "\"><label for=\"password\">Password</label><input type=\"password\" id=\"password\" "
                    "name=\"password\" autocomplete=\"current-password\"><button class=\"btn wide\" id=\"submit\">"
                    "Log in</button></form></div><p class=\"foot\">New here? <a href=\"/social/signup\">Create an "
                    "account</a></p>");
}

// Both names survive a rejected attempt, so the person retypes only the password.
std::string SocialPages::signup(const std::string& error, const std::string& username,
                                const std::string& displayName) {
  return layout("Sign up", std::nullopt, "",
                "<div class=\"card narrow\"><h1>Join the fun</h1><p class=\"sub\">Make an account, add your "
                "friends and invite them to play.</p>" +
                    note(error, false) +
                    "<form method=\"post\" action=\"/social/signup\"><label for=\"name\">Your name</label>"
                    "<input type=\"text\" id=\"name\" name=\"name\" autocomplete=\"name\" value=\"" +
                    e(displayName) +
                    "\"><label for=\"username\">Username</label><input type=\"text\" id=\"username\" "
                    "name=\"username\" autocomplete=\"username\" value=\"" +
                    e(username) +
                    "\"><label for=\"password\">Password</label><input type=\"password\" id=\"password\" "
                    "name=\"password\" autocomplete=\"new-password\"><button class=\"btn wide\" id=\"submit\">"
                    "Create account</button></form></div><p class=\"foot\">Have an account? <a "
                    "href=\"/social/login\">Log in</a></p>");
}

std::string SocialPages::friends(const PageUser& me, const std::vector<SocialUser>& friends,
                                 const std::vector<SocialUser>& incoming, const std::vector<SocialUser>& outgoing,
                                 const std::string& notice, const std::string& error) {
  // Both boxes may appear together; each is left out when its text is empty.
  std::string c = note(notice, true) + note(error, false);
  // The requests card is dropped when there are none, unlike the friends card, which stays and
  // shows a hint.
  if (!incoming.empty()) {
    c += "<div class=\"card\"><h2>Friend requests</h2>";
    // Each row has a form of its own, so pressing a button sends just that user's id.
    for (const SocialUser& u : incoming)
      c += userRow(u, "<form method=\"post\" action=\"/social/friends/accept\">" + hidden("csrf", me.csrf) +
                          hidden("id", u.id) + "<button class=\"btn small\" id=\"accept-" + e(u.username) +
                          "\">Accept</button></form>");
    c += "</div>";
  }
  // A file is only sent with the multipart encoding; with the default one the browser would post
  // just its name. The csrf field comes ahead of the file in the body.
  c += "<div class=\"card\"><h2>Your picture</h2><form method=\"post\" action=\"/social/profile/picture\" "
       "enctype=\"multipart/form-data\" class=\"inline\">" +
       hidden("csrf", me.csrf) + "<img class=\"pic big\" alt=\"\" src=\"/social/v1/picture/" + e(me.id) +
       "?width=128&amp;height=128\"><input type=\"file\" id=\"picture\" name=\"picture\" accept=\"image/png\" "
       "aria-label=\"A PNG picture\"><button class=\"btn blue\" id=\"upload\">Upload</button></form></div>";
  c += "<div class=\"card\"><h2>Add a friend</h2><form method=\"post\" action=\"/social/friends/request\" "
       "class=\"inline\">" +
       hidden("csrf", me.csrf) +
       "<input type=\"text\" id=\"friend\" name=\"username\" placeholder=\"Their username\" aria-label=\"Username\">"
       "<button class=\"btn blue\" id=\"add\">Send request</button></form>";
  // The card opened above is still open here, so unanswered requests appear under the form that
  // sent them; the next line closes it.
  for (const SocialUser& u : outgoing) c += userRow(u, "<small class=\"empty\">Waiting for an answer</small>");
  c += "</div><div class=\"card\"><h2>Your friends</h2>";
  if (friends.empty()) c += "<p class=\"empty\">No friends yet. Add someone by their username above.</p>";
  for (const SocialUser& u : friends) c += userRow(u, "");
  c += "</div>";
  return layout("Friends", me, "friends", c);
}

// Expects each entry to hold title, message, from.name and created_time. The entries are const,
// and operator[] does not add or check a missing key there, so the caller must supply them all; a
// value of the wrong type throws.
std::string SocialPages::requests(const PageUser& me, const json& requests, int64_t now) {
  std::string c = "<div class=\"card\"><h2>Game invites</h2>";
  if (requests.empty()) c += "<p class=\"empty\">No invites yet. When a friend invites you to a game, it shows here.</p>";
  for (const json& r : requests)
    c += "<div class=\"invite\"><div class=\"emoji\">&#x1F3AE;</div><div><b>" + e(r["title"].get<std::string>()) +
         "</b><p>" + e(r["message"].get<std::string>()) + "</p><small class=\"empty\">from " +
         e(r["from"]["name"].get<std::string>()) + " · " + ago(r["created_time"].get<int64_t>(), now) +
         "</small></div></div>";
  c += "</div>";
  return layout("Requests", me, "requests", c);
}

// Takes entries shaped like those of requests, with an id in place of the title. The page holds
// only links, and the browser fetches each image with a request of its own.
std::string SocialPages::photos(const PageUser& me, const json& photos, int64_t now) {
  std::string c = "<div class=\"card\"><h2>Photos</h2>";
  if (photos.empty()) c += "<p class=\"empty\">No photos yet. Share a screenshot from the game and it shows here.</p>";
  for (const json& p : photos) {
    const std::string id = p["id"].get<std::string>();
    c += "<figure class=\"photo\"><img alt=\"A photo posted from the game\" src=\"/social/photos/" + e(id) +
         ".png\"><figcaption>" + e(p["message"].get<std::string>()) + "<div class=\"meta\">" +
         e(p["from"]["name"].get<std::string>()) + " · " + ago(p["created_time"].get<int64_t>(), now) +
         "</div></figcaption></figure>";
  }
  c += "</div>";
  return layout("Photos", me, "photos", c);
}

// The consent page comes in two forms. A logged-in user only confirms; anyone else gets username
// and password fields, so login and consent are sent in one post. The button pressed supplies
// action, and answerConsent treats a value other than "allow" as a refusal.
std::string SocialPages::authorize(const std::map<std::string, std::string>& oauth,
                                   const std::vector<std::string>& scopes, const std::optional<PageUser>& me,
                                   const std::string& error) {
  std::string fields;
  // The login request travels through the page as hidden fields, because the post has to carry it
  // back, where answerConsent checks it afresh.
  for (const auto& [k, v] : oauth) fields += hidden(k, v);
  std::string c = "<div class=\"card narrow\"><div class=\"app\"><div class=\"logo\">&#x1F9E9;</div><div><h1>"
                  "Quibbly</h1><small class=\"empty\">wants to connect to your account</small></div></div>" +
                  note(error, false) + "<p>Quibbly will be able to:</p><ul class=\"perm\">";
  for (const std::string& s : scopes) c += "<li>" + e(permissionText(s)) + "</li>";
  c += "</ul><form method=\"post\" action=\"/social/oauth/authorize\">" + fields;
  // With a user, the csrf value takes the place of a password. The button greets by first name:
  // "Ann Lee" gives "Continue as Ann", and a name without a space is used whole, since find then
  // returns npos and substr takes everything.
  if (me) {
    c += hidden("csrf", me->csrf) + "<div class=\"row\">" + picture(me->id, 104) + "<div class=\"who\"><b>" +
         e(me->name) + "</b><small>You are logged in</small></div></div>";
  } else {
    c += "<label for=\"username\">Username</label><input type=\"text\" id=\"username\" name=\"username\" "
         "autocomplete=\"username\"><label for=\"password\">Password</label><input type=\"password\" "
         "id=\"password\" name=\"password\" autocomplete=\"current-password\">";
  }
  // Allow comes first, so Enter in a field allows; the row shows it on the right.
  c += "<div class=\"actions\"><button class=\"btn\" name=\"action\" value=\"allow\" id=\"allow\">" +
       std::string(me ? "Continue as " + e(me->name.substr(0, me->name.find(' '))) : "Log in and allow") +
       "</button><button class=\"btn grey\" name=\"action\" value=\"deny\" id=\"deny\">Cancel</button>"
       "</div></form></div>";
  // Passes no user even when me is set, so this page has no navigation leading away from the
  // pending login.
  return layout("Log in with Chatterbox", std::nullopt, "", c);
}

// Takes plain text for both arguments and escapes it, so a reason that quotes request data can be
// passed straight in.
std::string SocialPages::message(const std::string& title, const std::string& text) {
  return layout(title, std::nullopt, "",
                "<div class=\"card narrow\"><h1>" + e(title) + "</h1><p class=\"sub\">" + e(text) + "</p></div>");
}

}  // namespace qs
