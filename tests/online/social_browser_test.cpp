// The social network's web page in a real browser (headless Chromium): two
// people sign up, one asks the other to be friends and the other accepts; an
// invite and a photo posted from the game show on the friend's pages; log-in,
// consent and log-out pages load. With QUIBBLY_SHOTS_DIR set, each page is
// also saved as a screenshot there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "online/ChromiumProcess.h"
#include "online/ServerProcess.h"
#include "online/SocialSeed.h"

namespace {

using nlohmann::json;

class SocialBrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (qtest::ChromiumProcess::binary().empty()) GTEST_SKIP() << "chromium is not installed; the browser test is skipped";
    server_ = std::make_unique<qtest::ServerProcess>();
  }
  std::string at(const std::string& path) const { return server_->url() + path; }
  void shot(qtest::ChromiumProcess& b, const std::string& name) {
    if (const char* dir = std::getenv("QUIBBLY_SHOTS_DIR")) b.screenshot(std::string(dir) + "/" + name + ".png");
  }
  void fill(qtest::ChromiumProcess& b, const std::string& id, const std::string& value) {
    b.eval("document.getElementById('" + id + "').value = " + json(value).dump());
  }
  std::string text(qtest::ChromiumProcess& b) { return b.eval("document.body.innerText"); }
  void signUp(qtest::ChromiumProcess& b, const std::string& name, const std::string& username, const char* shotName) {
    b.navigate(at("/social/signup"));
    fill(b, "name", name);
    fill(b, "username", username);
    fill(b, "password", "correct-horse");
    if (shotName) shot(b, shotName);
    b.submit("document.getElementById('submit').click()");
    ASSERT_EQ(b.url(), at("/social/friends"));
  }

  std::unique_ptr<qtest::ServerProcess> server_;
};

TEST_F(SocialBrowserTest, SignUpBefriendAndSeeTheGamesInviteAndPhoto) {
  qtest::ChromiumProcess ann(1280, 900), bob(1280, 900);
  ann.navigate(at("/social/"));
  EXPECT_EQ(ann.url(), at("/social/login"));
  shot(ann, "web-login");
  signUp(ann, "Ann Lee", "ann", "web-signup");
  signUp(bob, "Bob Stone", "bob", nullptr);

  fill(ann, "friend", "bob");
  ann.submit("document.getElementById('add').click()");
  EXPECT_NE(text(ann).find("Request sent to Bob Stone."), std::string::npos) << text(ann);

  bob.navigate(at("/social/friends"));
  ASSERT_EQ(bob.eval("!!document.getElementById('accept-ann')"), json(true)) << text(bob);
  shot(bob, "web-friend-request");
  bob.submit("document.getElementById('accept-ann').click()");
  EXPECT_NE(text(bob).find("You and Ann Lee are friends now."), std::string::npos);
  ann.navigate(at("/social/friends"));
  EXPECT_NE(text(ann).find("Bob Stone"), std::string::npos);
  EXPECT_TRUE(ann.waitFor("[...document.images].every(i => i.complete && i.naturalWidth > 0)"));
  shot(ann, "web-friends");

  // What the game sends once Ann logs in to it: an invite and a photo.
  qtest::TestHttp http = server_->http();
  const std::string token = http.post("/social/v1/oauth/token", {{"grant_type", "password"},
                                                                 {"username", "ann"},
                                                                 {"password", "correct-horse"},
                                                                 {"scope", "public_profile,user_friends,publish_actions"}})
                                .json()["access_token"];
  const std::string bobId = bob.eval("document.querySelector('.me img').src.match(/picture\\/(\\d+)/)[1]");
  ASSERT_EQ(http.post("/social/v1/apprequests", {{"message", "Never knew playing with emojis could be so much fun! Try it out"},
                                                 {"to", {bobId}}, {"title", "Play Quibbly with me!"}}, token).status, 200);
  const std::string png = http.get("/social/v1/picture/" + bobId + "?width=480&height=480").body;
  const std::string body = "--b\r\nContent-Disposition: form-data; name=\"image\"; filename=\"quibbly.png\"\r\n\r\n" + png +
                           "\r\n--b\r\nContent-Disposition: form-data; name=\"message\"\r\n\r\nI solved stage 1!\r\n--b--\r\n";
  ASSERT_EQ(http.request("POST", "/social/v1/graph/me/photos", body,
                         {{"Content-Type", "multipart/form-data; boundary=b"}, {"Authorization", "Bearer " + token}})
                .status,
            200);

  bob.navigate(at("/social/requests"));
  EXPECT_NE(text(bob).find("Play Quibbly with me!"), std::string::npos);
  EXPECT_NE(text(bob).find("Never knew playing with emojis could be so much fun! Try it out"), std::string::npos);
  shot(bob, "web-requests");
  bob.navigate(at("/social/photos"));
  EXPECT_NE(text(bob).find("I solved stage 1!"), std::string::npos);
  EXPECT_TRUE(bob.waitFor("document.querySelector('.photo img') && document.querySelector('.photo img').naturalWidth === 480"))
      << "the posted photo did not load in the page";
  shot(bob, "web-photos");

  // The game's login page, for a logged-in person and for a logged-out one.
  auto authorize = [](const std::string& scope) {
    return "/social/oauth/authorize?response_type=code&client_id=000000000000000&redirect_uri=http://127.0.0.1:9/q"
           "&state=s&code_challenge=E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM&code_challenge_method=S256&scope=" +
           scope;
  };
  ann.navigate(at(authorize("public_profile,user_friends")));
  EXPECT_NE(text(ann).find("Continue as Ann"), std::string::npos) << text(ann);
  shot(ann, "web-authorize");
  bob.submit("document.getElementById('logout').click()");
  EXPECT_EQ(bob.url(), at("/social/login"));
  bob.navigate(at(authorize("public_profile,user_friends,publish_actions")));
  EXPECT_NE(text(bob).find("Post photos to your timeline for you"), std::string::npos);
  shot(bob, "web-authorize-login");
}

}  // namespace
