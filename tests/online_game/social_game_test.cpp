// The social login, friends, invites and photo posts as whole games against a
// real server: the game opens the network's authorize page (the driver shows
// its address), the test posts the consent form as the player's browser would
// and follows the redirect to the game's loopback listener, and the game's
// state, stored settings and the server's records are compared afterwards.
// Every case runs on SQLite and on PostgreSQL.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "GameProcess.h"
#include "OnlineServer.h"
#include "online/BackendSeed.h"
#include "online/ChromiumProcess.h"
#include "online/SocialSeed.h"
#include "online/TempDir.h"

using nlohmann::json;

namespace {

json QuietPrefs(json more = json::object()) {
  json p = {{"dateTime", "662380416000000000"}, {"TotalSpinsLeft", 1}, {"Level", 20}};
  p.merge_patch(more);
  return p;
}

struct SocialGame : OnlineServerTest {
  qtest::TempDir games{"quibbly-social-game"};

  qtest::SocialSeed social() { return qtest::SocialSeed(server->http()); }
  qtest::BackendSeed backend() { return qtest::BackendSeed(server->http()); }

  GameProcess::Options Game(const std::string& name, json prefs = QuietPrefs()) {
    GameProcess::Options o;
    o.dataDir = games.file(name);
    o.server = server->url();
    o.prefs = std::move(prefs);
    return o;
  }

  // Ann (42) with three friends who never played (Bob 43, Cid 44, Dan 45) and
  // one who does (Eve 46), and a stranger (Fay 47).
  void SeedPeople() {
    auto s = social();
    s.user("42", "Ann", "Ann");
    for (auto [id, name] : {std::pair{"43", "Bob"}, {"44", "Cid"}, {"45", "Dan"}, {"46", "Eve"}, {"47", "Fay"}})
      s.user(id, name);
    for (const char* f : {"43", "44", "45", "46"}) s.friends("42", f);
    s.token("46", "public_profile");
  }

  // The player's side of a login the game started: consent in the "browser"
  // and the redirect back to the game. Returns the page the game answered.
  std::string CompleteLogin(GameProcess& game, const std::string& id, bool allow = true) {
    std::string why;
    EXPECT_TRUE(game.Await("social.loginPending", "==", "true", 10, &why)) << why;
    const std::string url = game.State()["social"]["authorizeUrl"];
    EXPECT_EQ(url.rfind(server->url() + "/social/oauth/authorize?", 0), 0u) << url;
    const auto q = qtest::SocialSeed::query(url);
    EXPECT_EQ(q.at("code_challenge_method"), "S256");
    EXPECT_EQ(q.at("redirect_uri").rfind("http://127.0.0.1:", 0), 0u);
    const std::string back = social().consent(url, id, allow);
    const qtest::HttpResult page = qtest::SocialSeed::follow(back);
    EXPECT_EQ(page.status, 200);
    return page.body;
  }

  // Ann's photos page in a real browser shows the game's screenshot whole
  // (skipped without chromium). With QUIBBLY_SHOTS_DIR set, it is saved there.
  void ExpectPhotoOnTheWebPage(const std::string& message) {
    if (qtest::ChromiumProcess::binary().empty()) return;
    qtest::ChromiumProcess browser(1280, 900);
    browser.navigate(server->url() + "/social/login");
    browser.eval("document.getElementById('username').value = 'u42'");
    browser.eval(std::string("document.getElementById('password').value = '") + qtest::SocialSeed::kPassword + "'");
    browser.submit("document.getElementById('submit').click()");
    browser.navigate(server->url() + "/social/photos");
    EXPECT_NE(browser.eval("document.body.innerText").get<std::string>().find(message), std::string::npos);
    EXPECT_TRUE(browser.waitFor("document.querySelector('.photo img') && document.querySelector('.photo img').naturalWidth === 720"))
        << "the game's screenshot did not load in the page";
    if (const char* dir = std::getenv("QUIBBLY_SHOTS_DIR")) browser.screenshot(std::string(dir) + "/web-game-photo.png");
  }

  // Logs out from the invite window (reached from the menu's button).
  void LogOutFromTheMenu(GameProcess& game) {
    std::string why;
    game.Do("click loginButton");
    ASSERT_TRUE(game.Await("social.inviteWindow.open", "==", "true", 5, &why)) << why;
    game.Do("click logoutButton");
    ASSERT_TRUE(game.Await("social.loggedIn", "==", "false", 5, &why)) << why;
    const json prefs = game.Query("prefs");
    for (const char* key : {"Userid", "UserName", "playerCredentials"}) EXPECT_FALSE(prefs.contains(key)) << key;
  }

  json Sent(const std::string& id) { return social().admin("/admin/social/apprequests?userId=" + id)["sent"]; }
  json Photos(const std::string& id) { return social().admin("/admin/social/photos?userId=" + id)["photos"]; }
  json Tokens(const std::string& id) { return social().admin("/admin/social/tokens?userId=" + id)["tokens"]; }

  // The app analytics events of a game's data folder with that name and parameter.
  static int Events(const std::string& dataDir, const std::string& name, const std::string& param) {
    int n = 0;
    std::ifstream in(dataDir + "/analytics/app_analytics.jsonl");
    for (std::string line; std::getline(in, line);) {
      const json e = json::parse(line, nullptr, false);
      if (e.is_object() && e.value("event", "") == name && e.value("param", "") == param) ++n;
    }
    return n;
  }
};

INSTANTIATE_TEST_SUITE_P(Engines, SocialGame, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

// Without a login the game plays at once and asks the network for nothing but
// the app event, once more each time the window comes back to the front; the
// backend never hears of it.
TEST_P(SocialGame, FirstStartWithoutALoginSendsOnlyTheAppEvent) {
  SeedPeople();
  GameProcess game(Game("guest"));
  std::string why;
  ASSERT_TRUE(game.Await("gameState", "==", "0", 10, &why)) << why;
  game.Do("wait 1");
  const json state = game.State();
  EXPECT_FALSE(state["social"]["loggedIn"]);
  EXPECT_FALSE(state["backend"]["signedIn"]);
  const json events = social().admin("/admin/social/events")["events"];
  ASSERT_EQ(events.size(), 1u) << events;
  EXPECT_EQ(events[0]["event"], "activate_app");
  EXPECT_TRUE(events[0]["user"].is_null());
  EXPECT_EQ(Tokens("42").size(), 0u);

  game.Do("set focus off");
  game.State();  // the commands before it have run
  EXPECT_EQ(social().admin("/admin/social/events")["events"].size(), 1u) << "losing the focus is no return";
  game.Do("set focus on");
  game.State();
  json again;
  Eventually([&] { return (again = social().admin("/admin/social/events")["events"]).size() >= 2; }, 5);
  ASSERT_EQ(again.size(), 2u) << again;
  EXPECT_EQ(again[1]["event"], "activate_app");
  EXPECT_FALSE(game.State()["backend"]["signedIn"]);
  EXPECT_EQ(game.Quit(), 0);
}

// The whole story: log in from the menu through the browser, the backend
// merge, the invite window with pictures, a sent invite, a photo post, a
// restart that keeps the login, and the logout.
TEST_P(SocialGame, LoginInviteFriendsPostAPhotoAndLogOut) {
  SeedPeople();
  // Ann already has a backend account with more progress and coins.
  qtest::Player ann = backend().socialPlayer("42", "Ann");
  backend().setBalance(ann, 50);
  backend().seedUserData(ann, {{"Levels", json{{"levels", {40, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}}}.dump()}});
  social().user("42", "Ann", "Ann");  // the password the test's browser knows
  const std::string dir = games.file("ann");
  std::string why;
  {
    GameProcess game(Game("ann", QuietPrefs({{"Coins", 30}})));
    ASSERT_TRUE(game.Await("gameState", "==", "0", 10, &why)) << why;
    game.Do("wait 1");  // the menu's buttons take clicks once it has come in
    game.Do("click loginButton");
    ASSERT_TRUE(game.Await("panels", "!=", "[]", 5, &why)) << why;
    EXPECT_NE(game.State()["panels"].dump().find("socialLoginOverlay"), std::string::npos) << game.State()["panels"];
    const std::string page = CompleteLogin(game, "42");
    EXPECT_NE(page.find("All done!"), std::string::npos);
    ASSERT_TRUE(game.Await("social.loggedIn", "==", "true", 10, &why)) << why << game.log();
    ASSERT_TRUE(game.Await("backend.coinsSynced", "==", "true", 15, &why)) << why;
    ASSERT_TRUE(game.Await("global.coins", "==", "50", 10, &why)) << why;
    ASSERT_TRUE(game.Await("global.levelNumber.0", "==", "40", 10, &why)) << why;
    const json prefs = game.Query("prefs");
    EXPECT_EQ(prefs["Userid"], "FB$42");
    EXPECT_EQ(prefs["UserName"], "Ann");
    EXPECT_EQ(game.State()["panels"].dump().find("socialLoginOverlay"), std::string::npos);
    struct stat st{};
    ASSERT_EQ(stat((dir + "/social.json").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600) << "the token is readable by the player only";
    EXPECT_EQ(game.Quit(), 0);
  }
  GameProcess game(Game("ann", json()));  // a restart keeps the login
  ASSERT_TRUE(game.Await("social.loggedIn", "==", "true", 10, &why)) << why;
  ASSERT_TRUE(game.Await("backend.signedIn", "==", "true", 15, &why)) << why;
  ASSERT_TRUE(game.Await("social.invitableFriends", "==", "3", 10, &why)) << why;
  ASSERT_TRUE(game.Await("gameState", "==", "0", 10, &why)) << why;
  game.Do("wait 1");

  // The invite window: the invitable friends, ticked, with their pictures.
  game.Do("click loginButton");
  ASSERT_TRUE(game.Await("social.inviteWindow.open", "==", "true", 5, &why)) << why;
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(game.Await("social.inviteWindow.rows." + std::to_string(i) + ".picture", "==", "true", 10, &why)) << why;
  json window = game.State()["social"]["inviteWindow"];
  EXPECT_TRUE(window["selectAll"]);
  ASSERT_EQ(window["rows"].size(), 3u);
  EXPECT_EQ(window["rows"][0]["name"], "Bob");
  EXPECT_EQ(window["rows"][1]["name"], "Cid");
  EXPECT_EQ(window["rows"][2]["name"], "Dan");
  for (const json& r : window["rows"]) EXPECT_TRUE(r["on"]);
  game.Do("screenshot " + games.file("invite.png"));
  // Unticking one friend clears select-all and leaves the others ticked.
  game.Do("click friend1/toggle");
  window = game.State()["social"]["inviteWindow"];
  EXPECT_FALSE(window["selectAll"]);
  EXPECT_TRUE(window["rows"][0]["on"]);
  EXPECT_FALSE(window["rows"][1]["on"]);
  EXPECT_TRUE(window["rows"][2]["on"]);
  game.Do("click sendButton");
  ASSERT_TRUE(game.Await("social.inviteWindow.open", "==", "false", 5, &why)) << why;
  ASSERT_TRUE(Eventually([&] { return !Sent("42").empty(); }));
  json sent = Sent("42");
  ASSERT_EQ(sent.size(), 1u) << sent;
  EXPECT_EQ(sent[0]["to"], json::array({"43", "45"}));
  EXPECT_EQ(sent[0]["message"], "Never knew playing with emojis could be so much fun! Try it out");
  EXPECT_EQ(sent[0]["title"], "Play Quibbly with me!");
  EXPECT_EQ(sent[0]["data"], "");
  ASSERT_TRUE(game.Await("toasts.0", "!=", "null", 5, &why)) << why;
  EXPECT_EQ(game.State()["toasts"], json::array({"Request Sent"}));
  game.Do("wait 3.2");
  EXPECT_EQ(game.State()["toasts"], json::array()) << "the toast shows for 3 seconds";
  const json bobsInbox = social().admin("/admin/social/apprequests?userId=43")["received"];
  ASSERT_EQ(bobsInbox.size(), 1u);
  EXPECT_EQ(bobsInbox[0]["from"]["id"], "42");

  // A photo from the result screen: the post asks for publish_actions once.
  ASSERT_TRUE(game.PlayStageLevel(0, &why)) << why;
  ASSERT_TRUE(game.Await("gameState", "==", "2", 10, &why)) << why;
  game.Do("wait 2");
  game.Do("click socialPostButton");
  CompleteLogin(game, "42");
  ASSERT_TRUE(game.Await("social.sharePanel", "==", "true", 10, &why)) << why;
  EXPECT_NE(game.State()["social"]["permissions"].dump().find("publish_actions"), std::string::npos);
  EXPECT_TRUE(game.State()["game"]["isPaused"]);
  game.Do("click shareMessage");
  game.Do("type Look at my level!");
  game.Do("click postButton");
  ASSERT_TRUE(game.Await("social.sharePanel", "==", "false", 5, &why)) << why;
  ASSERT_TRUE(Eventually([&] { return !Photos("42").empty(); }, 20));
  json photos = Photos("42");
  ASSERT_EQ(photos.size(), 1u);
  EXPECT_EQ(photos[0]["message"], "Look at my level!");
  EXPECT_TRUE(photos[0]["validPng"]);
  EXPECT_EQ(photos[0]["width"], 720);
  EXPECT_EQ(photos[0]["height"], 1280);
  ExpectPhotoOnTheWebPage("Look at my level!");
  // A second post: the permission is kept, so nothing is asked again.
  game.Do("click socialPostButton");
  EXPECT_FALSE(game.State()["social"]["loginPending"]);
  ASSERT_TRUE(game.Await("social.sharePanel", "==", "true", 5, &why)) << why;
  EXPECT_EQ(game.State()["social"]["captures"], 2);
  EXPECT_EQ(Tokens("42").size(), 3u) << "the seeding's token, the login's, and one for publish_actions";
  game.Do("click sharePanel/closeButton");

  // Logout: the three keys go, the token and the backend session end, and a
  // later coin change stays local.
  game.Do("click homeButton");
  ASSERT_TRUE(game.Await("gameState", "==", "0", 10, &why)) << why;
  game.Do("wait 1");
  LogOutFromTheMenu(game);
  EXPECT_FALSE(game.State()["backend"]["signedIn"]);
  // Both tokens the game was given (the login's and the one with
  // publish_actions, which replaced it) are dead; the seeding's is not the game's.
  EXPECT_TRUE(Eventually([&] {
    const json t = Tokens("42");
    return t.size() == 3 && t[1]["revoked"].get<bool>() && t[2]["revoked"].get<bool>();
  })) << Tokens("42");
  EXPECT_FALSE(std::filesystem::exists(dir + "/social.json"));
  const size_t ledgerRows = backend().ledger(ann)["ledger"].size();
  const int coins = game.State()["global"]["coins"];
  ASSERT_TRUE(game.PlayStageLevel(0, &why)) << why;
  ASSERT_TRUE(game.Await("global.coins", ">", std::to_string(coins), 15, &why)) << why;
  game.Do("wait 1");
  EXPECT_EQ(backend().ledger(ann)["ledger"].size(), ledgerRows) << "no backend call after the logout";
  EXPECT_EQ(game.Quit(), 0);
  EXPECT_EQ(Events(dir, "Social", "Facebook_Login_Click"), 1);
  EXPECT_EQ(Events(dir, "Social", "Invite_friends"), 1);
  EXPECT_EQ(Events(dir, "Social", "AskFriend"), 2) << "one per capture asked for";
}

// A cancelled login stores nothing, and every box cleared sends an invite to
// nobody. The challenge's identity choice, opened and closed first, leaves no
// search behind for the menu's login to start.
TEST_P(SocialGame, ACancelledLoginStoresNothingAndAnEmptyInviteGoesToNobody) {
  SeedPeople();
  GameProcess game(Game("cancel", QuietPrefs({{"MultiplayerdateTime", "-8584035004844442475"}})));
  std::string why;
  ASSERT_TRUE(game.Await("gameState", "==", "0", 10, &why)) << why;
  game.Do("wait 1");
  game.Do("click multiplayerButton");
  game.Do("wait 0.5");
  ASSERT_NE(game.State()["panels"].dump().find("loginPopup"), std::string::npos);
  game.Do("click loginPopup/card/closeButton");
  game.Do("wait 0.5");
  game.Do("click loginButton");
  CompleteLogin(game, "42", false);
  ASSERT_TRUE(game.Await("social.loginPending", "==", "false", 5, &why)) << why;
  EXPECT_FALSE(game.State()["social"]["loggedIn"]);
  EXPECT_FALSE(game.Query("prefs").contains("Userid"));
  EXPECT_EQ(game.State()["panels"].dump().find("socialLoginOverlay"), std::string::npos);
  // The wait's Cancel ends a login the player gave up on.
  game.Do("click loginButton");
  ASSERT_TRUE(game.Await("social.loginPending", "==", "true", 5, &why)) << why;
  game.Do("click cancelLoginButton");
  ASSERT_TRUE(game.Await("social.loginPending", "==", "false", 5, &why)) << why;

  game.Do("click loginButton");
  CompleteLogin(game, "42");
  ASSERT_TRUE(game.Await("social.invitableFriends", "==", "3", 10, &why)) << why;
  EXPECT_FALSE(game.State()["multiplayer"]["connected"]) << "a menu login is no challenge search";
  // The loading overlay stays until the backend has settled the coins.
  EXPECT_NE(game.State()["panels"].dump().find("socialLoading"), std::string::npos) << game.State()["panels"];
  ASSERT_TRUE(game.Await("backend.coinsSynced", "==", "true", 15, &why)) << why;
  game.Do("wait 0.2");
  EXPECT_EQ(game.State()["panels"].dump().find("socialLoading"), std::string::npos);
  game.Do("click loginButton");
  ASSERT_TRUE(game.Await("social.inviteWindow.open", "==", "true", 5, &why)) << why;
  game.Do("click selectAllToggle");
  for (const json& r : game.State()["social"]["inviteWindow"]["rows"]) EXPECT_FALSE(r["on"]);
  game.Do("click sendButton");
  ASSERT_TRUE(Eventually([&] { return !Sent("42").empty(); }));
  const json sent = Sent("42");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["to"], json::array());
  EXPECT_EQ(game.Quit(), 0);
}

// A stored login the network no longer accepts (revoked elsewhere) ends like
// a logout, with the failure popup once; the game plays on.
TEST_P(SocialGame, AStoredLoginTheNetworkRefusesEndsWithOnePopup) {
  SeedPeople();
  const std::string token = social().token("42", "public_profile,user_friends");
  ASSERT_EQ(server->http().request("DELETE", "/social/v1/oauth/token", "", {{"Authorization", "Bearer " + token}}).status,
            200);
  GameProcess::Options o = Game("refused", QuietPrefs({{"Userid", "FB$42"}, {"UserName", "Ann"}, {"playerCredentials", "FBLogin"}}));
  o.socialToken = token;
  GameProcess game(o);
  std::string why;
  ASSERT_TRUE(game.Await("gameState", "==", "0", 15, &why)) << why;
  ASSERT_TRUE(game.Await("social.tokenRefused", "==", "true", 10, &why)) << why;
  ASSERT_TRUE(game.Await("popups.0.title", "!=", "null", 5, &why)) << why;
  json popups = game.State()["popups"];
  ASSERT_EQ(popups.size(), 1u) << popups;
  EXPECT_EQ(popups[0]["title"], " Network Failure");
  EXPECT_FALSE(game.State()["social"]["loggedIn"]);
  EXPECT_FALSE(game.State()["backend"]["signedIn"]);
  EXPECT_FALSE(std::filesystem::exists(o.dataDir + "/social.json"));
  const json prefs = game.Query("prefs");
  for (const char* key : {"Userid", "UserName", "playerCredentials"}) EXPECT_FALSE(prefs.contains(key)) << key;
  game.Do("click GenaricPopup/okButton");
  game.Do("wait 3");
  EXPECT_EQ(game.State()["popups"], json::array()) << "the popup shows once";
  std::string level;
  EXPECT_TRUE(game.PlayStageLevel(0, &level)) << level;
  EXPECT_EQ(game.Quit(), 0);
}

// A login from the challenge's identity choice starts the search with the
// social identity, and the player's bar gets the network's picture; the
// logout then removes all three keys.
TEST_P(SocialGame, LoginWhileEnteringTheChallengeConnectsWithTheSocialIdentity) {
  SeedPeople();
  GameProcess game(Game("multi", QuietPrefs({{"MultiplayerdateTime", "-8584035004844442475"}})));
  std::string why;
  ASSERT_TRUE(game.Await("gameState", "==", "0", 10, &why)) << why;
  game.Do("wait 1");
  game.Do("click multiplayerButton");
  game.Do("wait 0.5");
  ASSERT_NE(game.State()["panels"].dump().find("loginPopup"), std::string::npos) << "no identity yet: the choice shows";
  game.Do("click socialLoginButton");
  CompleteLogin(game, "42");
  ASSERT_TRUE(game.Await("multiplayer.room.players", "==", "1", 20, &why)) << why << game.log() << game.State()["multiplayer"];
  json prefs = game.Query("prefs");
  EXPECT_EQ(prefs["playerCredentials"], "FBLogin");
  EXPECT_EQ(prefs["Userid"], "FB$42");
  ASSERT_TRUE(game.Await("multiplayer.players.0.picture", "!=", "\"\"", 10, &why)) << why;
  const json me = game.State()["multiplayer"]["players"][0];
  EXPECT_EQ(me["myimage"], "FB$42");
  EXPECT_EQ(me["name"], "Ann");
  EXPECT_EQ(me["picture"].get<std::string>().rfind("file:", 0), 0u) << me;
  game.Do("key back");
  ASSERT_TRUE(game.Await("multiplayer.connected", "==", "false", 10, &why)) << why;
  game.Do("wait 1");
  LogOutFromTheMenu(game);
  EXPECT_EQ(game.Quit(), 0);
}

}  // namespace
