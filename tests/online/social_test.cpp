// The stand-in social network: the graph calls the game makes, who may make
// them, the native-app login with PKCE, photo posts and app requests. Every
// case runs on SQLite and on PostgreSQL.
#include "BackendTest.h"
#include "online/SocialSeed.h"

namespace {

using nlohmann::json;

constexpr const char* kVerifier = "dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk";
constexpr const char* kChallenge = "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM";  // its S256

class SocialTest : public BackendTest {
 protected:
  qtest::SocialSeed social() const { return qtest::SocialSeed(http()); }

  // Ann (42) with friends Bob (43, never played) and Cid (44, plays); Dan (45)
  // is nobody's friend.
  void seedPeople() {
    auto s = social();
    s.user("42", "Ann", "Ann Lee");
    s.user("43", "Bob");
    s.user("44", "Cid");
    s.user("45", "Dan");
    s.friends("42", "43");
    s.friends("44", "42");
    s.token("44", "public_profile");
  }

  static std::string multipart(const std::string& image, const std::string& message, std::string* type) {
    const std::string b = "----quibbly7d1";
    *type = "multipart/form-data; boundary=" + b;
    return "--" + b + "\r\nContent-Disposition: form-data; name=\"image\"; filename=\"quibbly.png\"\r\n"
           "Content-Type: image/png\r\n\r\n" + image + "\r\n--" + b +
           "\r\nContent-Disposition: form-data; name=\"message\"\r\n\r\n" + message + "\r\n--" + b + "--\r\n";
  }
  qtest::HttpResult postPhoto(const std::string& token, const std::string& image, const std::string& message) {
    std::string type;
    const std::string body = multipart(image, message, &type);
    return http().request("POST", "/social/v1/graph/me/photos", body,
                          {{"Content-Type", type}, {"Authorization", "Bearer " + token}});
  }
  std::string png() { return http().get("/social/v1/picture/43?width=64&height=64").body; }

  std::string authorizeUrl(const std::string& redirect, const std::string& scope = "public_profile,user_friends") {
    return "/social/oauth/authorize?response_type=code&client_id=000000000000000&redirect_uri=" + redirect +
           "&scope=" + scope + "&state=s1&code_challenge=" + kChallenge + "&code_challenge_method=S256";
  }
  qtest::HttpResult exchange(const std::string& code, const std::string& verifier, const std::string& redirect) {
    return http().post("/social/v1/oauth/token", {{"grant_type", "authorization_code"},
                                                  {"client_id", "000000000000000"},
                                                  {"code", code},
                                                  {"code_verifier", verifier},
                                                  {"redirect_uri", redirect}});
  }
  size_t sentRequests(const std::string& id) {
    return social().admin("/admin/social/apprequests?userId=" + id)["sent"].size();
  }
  size_t photos(const std::string& id) { return social().admin("/admin/social/photos?userId=" + id)["photos"].size(); }
};
QUIBBLY_ON_EVERY_ENGINE(SocialTest);

TEST_P(SocialTest, GraphAnswersTheGamesCalls) {
  seedPeople();
  const std::string t = social().token("42", "public_profile,user_friends");
  const json me = http().get("/social/v1/graph/me?fields=id,first_name,picture.width(120).height(120)", t).json();
  EXPECT_EQ(me["id"], "42");
  EXPECT_EQ(me["first_name"], "Ann");
  EXPECT_FALSE(me.contains("name"));
  const std::string url = me["picture"]["data"]["url"];
  EXPECT_NE(url.find("/social/v1/picture/42?width=120&height=120"), std::string::npos) << url;
  EXPECT_EQ(http().get("/social/v1/graph/me?fields=id,name", t).json(), (json{{"id", "42"}, {"name", "Ann Lee"}}));
  // Unknown fields are ignored.
  EXPECT_EQ(http().get("/social/v1/graph/me?fields=id,birthday,likes", t).json(), (json{{"id", "42"}}));

  const char* fields = "fields=id,first_name,picture.width(128).height(128)&limit=100";
  const json invitable = http().get(std::string("/social/v1/graph/me/invitable_friends?") + fields, t).json();
  ASSERT_EQ(invitable["data"].size(), 1u) << invitable;  // Bob never played; Cid does
  EXPECT_EQ(invitable["data"][0]["id"], "43");
  EXPECT_EQ(invitable["data"][0]["first_name"], "Bob");
  const qtest::HttpResult picture = qtest::SocialSeed::follow(invitable["data"][0]["picture"]["data"]["url"]);
  EXPECT_EQ(picture.status, 200);
  EXPECT_EQ(picture.headers.at("content-type"), "image/png");
  EXPECT_EQ(picture.body.substr(1, 3), "PNG");
  const json friends = http().get(std::string("/social/v1/graph/me/friends?") + fields, t).json();
  ASSERT_EQ(friends["data"].size(), 1u);
  EXPECT_EQ(friends["data"][0]["id"], "44");

  struct Bad {
    const char* query;
    const char* code;
  } bad[] = {
      {"/social/v1/graph/me?fields=picture.width(0)", "bad_fields"},
      {"/social/v1/graph/me?fields=picture.width(2000)", "bad_fields"},
      {"/social/v1/graph/me?fields=picture.width(12", "bad_fields"},
      {"/social/v1/graph/me?fields=picture.depth(3)", "bad_fields"},
      {"/social/v1/graph/me?fields=id.width(3)", "bad_fields"},
      {"/social/v1/graph/me?fields=id,,name", "bad_fields"},
      {"/social/v1/graph/me?fields=id,", "bad_fields"},
      {"/social/v1/graph/me?fields=id;name", "bad_fields"},
      {"/social/v1/graph/me/invitable_friends?limit=0", "bad_limit"},
      {"/social/v1/graph/me/invitable_friends?limit=101", "bad_limit"},
      {"/social/v1/graph/me/invitable_friends?limit=ten", "bad_limit"},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.query);
    const auto r = http().get(b.query, t);
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(r.errorCode(), b.code);
    EXPECT_FALSE(r.json()["error"]["message"].get<std::string>().empty());
  }
}

// Every call needs a live token with its permission, and reaches the token's
// own user only; a refused call changes nothing.
TEST_P(SocialTest, CallsWithoutTheRightTokenAreRefusedAndChangeNothing) {
  seedPeople();
  auto s = social();
  const std::string full = s.token("42", "public_profile,user_friends,publish_actions");
  const std::string readOnly = s.token("42", "public_profile");
  const std::string revoked = s.token("42", "public_profile,user_friends,publish_actions");
  ASSERT_EQ(http().request("DELETE", "/social/v1/oauth/token", "", {{"Authorization", "Bearer " + revoked}}).status, 200);
  std::string type;
  const std::string photo = multipart(png(), "mine", &type);
  const json invite = {{"message", "m"}, {"to", {"43"}}, {"title", "t"}};

  struct Call {
    const char* name;
    const char* method;
    std::string target;
    std::string body;
    std::string contentType;
  };
  const std::vector<Call> calls = {
      {"profile", "GET", "/social/v1/graph/me?fields=id", "", ""},
      {"friends", "GET", "/social/v1/graph/me/friends", "", ""},
      {"invitable", "GET", "/social/v1/graph/me/invitable_friends", "", ""},
      {"photo", "POST", "/social/v1/graph/me/photos", photo, type},
      {"app request", "POST", "/social/v1/apprequests", invite.dump(), "application/json"},
  };
  struct Credential {
    const char* name;
    std::string header;  // empty: none
    std::vector<int> status;  // per call, in the order above
    const char* code;
  };
  const std::vector<Credential> credentials = {
      {"no token", "", {401, 401, 401, 401, 401}, "missing_token"},
      {"malformed token", "Bearer x'--", {401, 401, 401, 401, 401}, "malformed_token"},
      {"unknown token", "Bearer " + std::string(43, 'Q'), {401, 401, 401, 401, 401}, "invalid_social_token"},
      {"revoked token", "Bearer " + revoked, {401, 401, 401, 401, 401}, "invalid_social_token"},
  };
  for (const Credential& c : credentials)
    for (size_t i = 0; i < calls.size(); ++i) {
      SCOPED_TRACE(std::string(calls[i].name) + " with " + c.name);
      qtest::Headers h;
      if (!calls[i].contentType.empty()) h.emplace_back("Content-Type", calls[i].contentType);
      if (!c.header.empty()) h.emplace_back("Authorization", c.header);
      const auto r = http().request(calls[i].method, calls[i].target, calls[i].body, h);
      EXPECT_EQ(r.status, c.status[i]) << r.body;
      EXPECT_EQ(r.errorCode(), c.code);
    }
  // A token without the permission the call needs.
  for (size_t i = 1; i < calls.size(); ++i) {
    SCOPED_TRACE(std::string(calls[i].name) + " with public_profile only");
    qtest::Headers h = {{"Authorization", "Bearer " + readOnly}};
    if (!calls[i].contentType.empty()) h.emplace_back("Content-Type", calls[i].contentType);
    const auto r = http().request(calls[i].method, calls[i].target, calls[i].body, h);
    EXPECT_EQ(r.status, 403) << r.body;
    EXPECT_EQ(r.errorCode(), "permission_missing");
  }
  // Another user's objects: graph nodes other than the caller, an invite to
  // someone who is not a friend, another user's photo.
  for (const char* target : {"/social/v1/graph/43?fields=id", "/social/v1/graph/43/friends",
                             "/social/v1/graph/44/invitable_friends", "/social/v1/graph/43/apprequests"}) {
    SCOPED_TRACE(target);
    const auto r = http().get(target, full);
    EXPECT_EQ(r.status, 403);
    EXPECT_EQ(r.errorCode(), "not_your_object");
  }
  EXPECT_EQ(http().request("POST", "/social/v1/graph/43/photos", photo, {{"Content-Type", type}, {"Authorization", "Bearer " + full}})
                .errorCode(),
            "not_your_object");
  const auto stranger = http().post("/social/v1/apprequests", {{"message", "m"}, {"to", {"43", "45"}}}, full);
  EXPECT_EQ(stranger.status, 403);
  EXPECT_EQ(stranger.errorCode(), "not_a_friend");
  EXPECT_EQ(stranger.json()["error"]["recipient"], "45");
  EXPECT_EQ(sentRequests("42"), 0u);
  EXPECT_EQ(photos("42"), 0u);
  EXPECT_EQ(photos("43"), 0u);
  // The full token still works: the refusals were about the credentials.
  EXPECT_EQ(http().post("/social/v1/apprequests", invite, full).status, 200);
  EXPECT_EQ(sentRequests("42"), 1u);
}

TEST_P(SocialTest, PhotoPostsStoreOneCheckedPngWithItsMessage) {
  seedPeople();
  const std::string t = social().token("42", "public_profile,publish_actions");
  const std::string image = png();
  const auto ok = postPhoto(t, image, "Look at my level!");
  ASSERT_EQ(ok.status, 200) << ok.body;
  EXPECT_FALSE(ok.json()["id"].get<std::string>().empty());
  std::string notPng = image;
  notPng[1] = 'J';
  std::string type;
  struct Case {
    const char* name;
    std::string body, contentType;
    int status;
    const char* code;
  };
  const std::vector<Case> cases = {
      {"not a PNG", multipart(notPng, "x", &type), type, 422, "not_png"},
      {"a GIF", multipart("GIF89a" + std::string(40, '\0'), "x", &type), type, 422, "not_png"},
      {"message over 2 KB", multipart(image, std::string(2049, 'm'), &type), type, 422, "bad_field"},
      {"over 8 MB", multipart(image + std::string(8 * 1024 * 1024, 'x'), "x", &type), type, 413, ""},
      {"no image part", "--b\r\nContent-Disposition: form-data; name=\"message\"\r\n\r\nhi\r\n--b--\r\n",
       "multipart/form-data; boundary=b", 422, "bad_field"},
      {"no closing boundary", "--b\r\nContent-Disposition: form-data; name=\"image\"\r\n\r\n" + image,
       "multipart/form-data; boundary=b", 400, "bad_multipart"},
      {"no boundary", "x", "multipart/form-data", 400, "bad_multipart"},
      {"JSON instead", "{\"image\":1}", "application/json", 400, "bad_multipart"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = http().request("POST", "/social/v1/graph/me/photos", c.body,
                                  {{"Content-Type", c.contentType}, {"Authorization", "Bearer " + t}});
    EXPECT_EQ(r.status, c.status) << r.body.substr(0, 200);
    if (*c.code) EXPECT_EQ(r.errorCode(), c.code);
  }
  const json stored = social().admin("/admin/social/photos?userId=42")["photos"];
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0]["message"], "Look at my level!");
  EXPECT_EQ(stored[0]["bytes"], image.size());
  EXPECT_TRUE(stored[0]["validPng"]);
  EXPECT_EQ(stored[0]["width"], 64);
}

TEST_P(SocialTest, AppRequestsReachTheRecipientsInbox) {
  seedPeople();
  const std::string t = social().token("42", "public_profile,user_friends");
  const json body = {{"message", "Never knew playing with emojis could be so much fun! Try it out"},
                     {"to", {"43"}},
                     {"filters", nullptr},
                     {"exclude_ids", nullptr},
                     {"max_recipients", nullptr},
                     {"data", ""},
                     {"title", "Play Quibbly with me!"}};
  const auto r = http().post("/social/v1/apprequests", body, t);
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(r.json()["to"], json::array({"43"}));
  const std::string bob = social().token("43", "public_profile");
  const json inbox = http().get("/social/v1/graph/me/apprequests", bob).json()["data"];
  ASSERT_EQ(inbox.size(), 1u);
  EXPECT_EQ(inbox[0]["title"], "Play Quibbly with me!");
  EXPECT_EQ(inbox[0]["message"], body["message"]);
  EXPECT_EQ(inbox[0]["from"]["id"], "42");
  // An empty list is a request to nobody; more than 50 is refused.
  const auto empty = http().post("/social/v1/apprequests", {{"message", "m"}, {"to", json::array()}}, t);
  EXPECT_EQ(empty.status, 200);
  EXPECT_EQ(empty.json()["to"], json::array());
  json many = json::array();
  for (int i = 0; i < 51; ++i) many.push_back(std::to_string(1000 + i));
  EXPECT_EQ(http().post("/social/v1/apprequests", {{"message", "m"}, {"to", many}}, t).errorCode(), "too_many_recipients");
  EXPECT_EQ(http().post("/social/v1/apprequests", {{"to", {"43"}}}, t).status, 422);
  EXPECT_EQ(sentRequests("42"), 2u);
}

TEST_P(SocialTest, NativeAppLoginIsACodeWithPkceToALoopbackPort) {
  seedPeople();
  auto s = social();
  const std::string redirect = "http://127.0.0.1:5555/cb";
  const std::string url = authorizeUrl(redirect);
  const std::string back = s.consent(url, "42");
  ASSERT_EQ(back.rfind(redirect + "?code=", 0), 0u) << back;
  const auto q = qtest::SocialSeed::query(back);
  EXPECT_EQ(q.at("state"), "s1");

  // The wrong verifier or redirect burns the code; a used code never works again.
  EXPECT_EQ(exchange(q.at("code"), std::string(43, 'v'), redirect).errorCode(), "invalid_grant");
  EXPECT_EQ(exchange(q.at("code"), kVerifier, redirect).errorCode(), "invalid_grant");
  const auto q2 = qtest::SocialSeed::query(s.consent(url, "42"));
  EXPECT_EQ(exchange(q2.at("code"), kVerifier, "http://127.0.0.1:5556/cb").errorCode(), "invalid_grant");
  const auto q3 = qtest::SocialSeed::query(s.consent(url, "42"));
  const auto token = exchange(q3.at("code"), kVerifier, redirect);
  ASSERT_EQ(token.status, 200) << token.body;
  EXPECT_EQ(token.json()["user_id"], "42");
  EXPECT_EQ(token.json()["granted_scopes"], json::array({"public_profile", "user_friends"}));
  EXPECT_EQ(exchange(q3.at("code"), kVerifier, redirect).errorCode(), "invalid_grant");
  const std::string access = token.json()["access_token"];
  EXPECT_EQ(http().get("/social/v1/graph/me?fields=id", access).status, 200);
  // Logout revokes the token for every call.
  EXPECT_EQ(http().request("DELETE", "/social/v1/oauth/token", "", {{"Authorization", "Bearer " + access}}).status, 200);
  EXPECT_EQ(http().get("/social/v1/graph/me?fields=id", access).errorCode(), "invalid_social_token");
  EXPECT_EQ(http().post("/v1/auth/social", {{"titleId", "quibbly-local"}, {"accessToken", access}, {"createAccount", true}})
                .errorCode(),
            "invalid_social_token");

  // Cancel sends the browser back with access_denied; a wrong password stays on the page.
  EXPECT_EQ(s.consent(url, "42", false), redirect + "?error=access_denied&state=s1");
  EXPECT_THROW(s.consent(url, "42", true, "wrong"), std::runtime_error);
  // Requests that would send a code somewhere else, or without PKCE, are refused
  // on the page and never redirected.
  const std::string good = "response_type=code&client_id=000000000000000&scope=public_profile&state=s";
  for (const std::string& bad :
       {good + "&redirect_uri=http://example.org:5555/cb&code_challenge=" + kChallenge + "&code_challenge_method=S256",
        good + "&redirect_uri=http://127.0.0.1:5555@example.org/&code_challenge=" + kChallenge + "&code_challenge_method=S256",
        good + "&redirect_uri=https://127.0.0.1:5555/cb&code_challenge=" + kChallenge + "&code_challenge_method=S256",
        good + "&redirect_uri=" + redirect + "&code_challenge=" + kChallenge + "&code_challenge_method=plain",
        good + "&redirect_uri=" + redirect,
        "response_type=code&client_id=999&scope=public_profile&redirect_uri=" + redirect + "&code_challenge=" +
            kChallenge + "&code_challenge_method=S256",
        "response_type=code&client_id=000000000000000&scope=read_mailbox&state=s&redirect_uri=" + redirect +
            "&code_challenge=" + kChallenge + "&code_challenge_method=S256"}) {
    SCOPED_TRACE(bad);
    const auto r = http().get("/social/oauth/authorize?" + bad);
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(r.headers.count("location"), 0u);
  }
}

}  // namespace
