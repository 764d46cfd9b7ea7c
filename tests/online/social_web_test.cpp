// The social network's web page over plain HTTP, as a browser posts its forms:
// sign-up, log-in, friend requests and their acceptance, the photo pages, and
// forms that do not carry the session's form token (changing nothing).
#include "BackendTest.h"
#include "online/SocialSeed.h"

namespace {

using nlohmann::json;

class SocialWebTest : public BackendTest {
 protected:
  // A browser: its cookie and the form token of the page it last loaded.
  struct Browser {
    // An empty cookie means that no Cookie header is sent. The token stays empty until open loads
    // a page that holds a form.
    std::string cookie, csrf;
  };

  // The form text goes out exactly as given, so callers encode it themselves, with + for a space
  // and %FF for a raw byte. The token is not refreshed from the answer; only open does that.
  qtest::HttpResult submit(Browser& b, const std::string& path, const std::string& form) {
    qtest::Headers h = {{"Content-Type", "application/x-www-form-urlencoded"}};
    if (!b.cookie.empty()) h.emplace_back("Cookie", b.cookie);
    auto r = http().request("POST", path, form, h);
    keepCookie(b, r);
    return r;
  }
  // A page without a token field, such as a redirect, leaves the earlier token in place.
  qtest::HttpResult open(Browser& b, const std::string& path) {
    qtest::Headers h;
    if (!b.cookie.empty()) h.emplace_back("Cookie", b.cookie);
    auto r = http().request("GET", path, "", h);
    keepCookie(b, r);
    const size_t at = r.body.find("name=\"csrf\" value=\"");
    // 19 is the length of the searched text, so the token starts there and runs to the next quote.
    // With a match at 100 and the closing quote at 162, the token is the 43 characters from 119
    // on.
    if (at != std::string::npos) b.csrf = r.body.substr(at + 19, r.body.find('"', at + 19) - at - 19);
    return r;
  }
  // Keeps only the name=value part and drops attributes such as Path after the first semicolon.
  // Without a semicolon find gives npos and the whole value is kept. A response that sets no
  // cookie leaves the old one.
  static void keepCookie(Browser& b, const qtest::HttpResult& r) {
    auto it = r.headers.find("set-cookie");
    if (it != r.headers.end()) b.cookie = it->second.substr(0, it->second.find(';'));
  }
  // Both arguments must already be form-encoded. The checks are EXPECT because gtest's ASSERT
  // macros cannot be used in a function that returns a value. Opening the friends page at the end
  // is what fills in the form token.
  Browser signUp(const std::string& name, const std::string& username) {
    Browser b;
    const auto r = submit(b, "/social/signup", "name=" + name + "&username=" + username + "&password=long-enough");
    EXPECT_EQ(r.status, 303) << r.body.substr(0, 300);
    EXPECT_EQ(r.headers.at("location"), "/social/friends");
    open(b, "/social/friends");
    return b;
  }
};
QUIBBLY_ON_EVERY_ENGINE(SocialWebTest);

TEST_P(SocialWebTest, SignUpBefriendAndSeeInvitesAndPhotos) {
  Browser ann = signUp("Ann+Lee", "ann");
  Browser bob = signUp("Bob+Stone", "bob");
  EXPECT_NE(ann.cookie, bob.cookie);
  // Taken usernames and bad fields are refused on the page.
  Browser other;
  // Each form has a single fault, in order: a taken username, a character usernames may not have,
  // an empty name, a password that is too short. One fault at a time shows which rule refused it.
  for (const std::string& form : {std::string("name=X&username=ann&password=long-enough"),
                                  std::string("name=X&username=A!&password=long-enough"),
                                  std::string("name=&username=xavier&password=long-enough"),
                                  std::string("name=X&username=xavier&password=short")}) {
    SCOPED_TRACE(form);
    EXPECT_EQ(submit(other, "/social/signup", form).status, 422);
  }
  EXPECT_EQ(submit(other, "/social/login", "username=ann&password=wrong").status, 401);
  // The failed sign-ups and log-in must not have left this browser with a session, so a members'
  // page sends it to the log-in form.
  EXPECT_EQ(open(other, "/social/friends").headers.at("location"), "/social/login");
  // Bytes that are not UTF-8 are refused before the database sees them
  // (PostgreSQL failed on them, answered as 500).
  EXPECT_EQ(submit(other, "/social/login", "username=%FF&password=wrong").status, 400);
  // The username is still free here, since the sign-ups above that asked for it were refused, so
  // the name is the only fault.
  EXPECT_EQ(submit(other, "/social/signup", "name=%FF&username=xavier&password=long-enough").status, 400);
  EXPECT_EQ(open(other, "/social/v1/picture/%FF").status, 400);

  // A request without the form token changes nothing.
  std::string noToken = "username=bob&csrf=" + std::string(43, 'A');
  // The form does have a token field, but with a value that is not Ann's. Her cookie is valid, so
  // the redirect comes from the token alone.
  EXPECT_EQ(submit(ann, "/social/friends/request", noToken).headers.at("location"), "/social/login");
  // The redirect alone would not prove that nothing was stored, so Bob's page is checked for a
  // request as well.
  EXPECT_EQ(open(bob, "/social/friends").body.find("accept-ann"), std::string::npos);

  // Uses the token from Ann's sign-up, which must still work after the refused form.
  const auto sent = submit(ann, "/social/friends/request", "username=bob&csrf=" + ann.csrf);
  EXPECT_NE(sent.body.find("Request sent to Bob Stone."), std::string::npos) << sent.body;
  EXPECT_NE(open(bob, "/social/friends").body.find("id=\"accept-ann\""), std::string::npos);
  const auto page = open(bob, "/social/friends").body;
  const size_t idAt = page.find("name=\"id\" value=\"");
  // Has to stop the test: npos + 17 would wrap round to a small offset and cut a meaningless id
  // out of the page.
  ASSERT_NE(idAt, std::string::npos);
  // 17 is the length of the searched text. The first id on the page is the right one because Bob
  // has just one request waiting.
  const std::string id = page.substr(idAt + 17, page.find('"', idAt + 17) - idAt - 17);
  EXPECT_EQ(submit(bob, "/social/friends/accept", "id=" + id).headers.at("location"), "/social/login");  // no token
  // That this succeeds also shows that the refused form before it left the request pending.
  const auto accepted = submit(bob, "/social/friends/accept", "id=" + id + "&csrf=" + bob.csrf);
  EXPECT_NE(accepted.body.find("You and Ann Lee are friends now."), std::string::npos);
  EXPECT_NE(open(ann, "/social/friends").body.find("Bob Stone"), std::string::npos);

  // An invite and a photo from the game show on Bob's and Ann's pages.
  const std::string token = http()
                                .post("/social/v1/oauth/token", {{"grant_type", "password"},
                                                                 {"username", "ann"},
                                                                 {"password", "long-enough"},
                                                                 {"scope", "public_profile,user_friends,publish_actions"}})
                                .json()["access_token"];
  // Sent with Ann's token to id 1002, which is Bob, so the invite has to turn up on his page under
  // her name.
  ASSERT_EQ(http().post("/social/v1/apprequests",
                        {{"message", "Never knew playing with emojis could be so much fun! Try it out"},
                         {"to", {"1002"}},
                         {"title", "Play Quibbly with me!"}},
                        token)
                .status,
            200);
  const auto invites = open(bob, "/social/requests").body;
  EXPECT_NE(invites.find("Play Quibbly with me!"), std::string::npos);
  EXPECT_NE(invites.find("from Ann Lee"), std::string::npos);
  // A picture made by the server serves as the photo, which saves keeping an image file for the
  // test.
  const std::string png = http().get("/social/v1/picture/1001").body;
  // The boundary zz must match the Content-Type header below: each part opens with --zz and the
  // body ends with --zz--. The line break before a boundary belongs to the boundary, so the image
  // bytes arrive unchanged, as the comparison further down requires.
  const std::string body = "--zz\r\nContent-Disposition: form-data; name=\"image\"; filename=\"quibbly.png\"\r\n\r\n" +
                           png + "\r\n--zz\r\nContent-Disposition: form-data; name=\"message\"\r\n\r\n<b>My level</b>\r\n--zz--\r\n";
  const auto posted = http().request("POST", "/social/v1/graph/me/photos", body,
                                     {{"Content-Type", "multipart/form-data; boundary=zz"}, {"Authorization", "Bearer " + token}});
  ASSERT_EQ(posted.status, 200) << posted.body;
  const std::string photoId = posted.json()["id"];
  const auto photos = open(bob, "/social/photos").body;
  EXPECT_NE(photos.find("&lt;b&gt;My level&lt;/b&gt;"), std::string::npos);  // escaped, never markup
  EXPECT_NE(photos.find("/social/photos/" + photoId + ".png"), std::string::npos);
  // Bob's cookie is passed by hand, and it is his friendship with Ann that lets him load the file.
  qtest::HttpResult image = http().request("GET", "/social/photos/" + photoId + ".png", "", {{"Cookie", bob.cookie}});
  EXPECT_EQ(image.status, 200);
  EXPECT_EQ(image.body, png);
  // Someone who is not a friend, or nobody, cannot load it.
  Browser cid = signUp("Cid", "cid");
  EXPECT_EQ(http().request("GET", "/social/photos/" + photoId + ".png", "", {{"Cookie", cid.cookie}}).status, 404);
  EXPECT_EQ(http().get("/social/photos/" + photoId + ".png").status, 404);

  // A picture of her own replaces Ann's generated one; anything but a PNG, or
  // a form without the session's token, changes nothing.
  const std::string annId = "1001";
  const std::string generated = http().get("/social/v1/picture/" + annId).body;
  // The picture is Bob's and in another size.
  const std::string mine = http().get("/social/v1/picture/1002?width=64&height=64").body;  // any other PNG
  // If the two pictures were equal, the checks below could not tell a replaced picture from an
  // untouched one.
  ASSERT_NE(mine, generated);
  // Builds the multipart form by hand because submit sends only URL-encoded ones. The token is a
  // separate argument so that a wrong one can be paired with a valid cookie. A cookie set by the
  // response is not kept.
  auto upload = [&](Browser& b, const std::string& csrf, const std::string& bytes) {
    const std::string form = "--p\r\nContent-Disposition: form-data; name=\"csrf\"\r\n\r\n" + csrf +
                             "\r\n--p\r\nContent-Disposition: form-data; name=\"picture\"; filename=\"me.png\"\r\n"
                             "Content-Type: image/png\r\n\r\n" + bytes + "\r\n--p--\r\n";
    return http().request("POST", "/social/profile/picture", form,
                          {{"Content-Type", "multipart/form-data; boundary=p"}, {"Cookie", b.cookie}});
  };
  // The file name and the part's type both say PNG and the token is right, so the bytes themselves
  // must be what is refused.
  EXPECT_EQ(upload(ann, ann.csrf, "GIF89a not a png").status, 422);
  EXPECT_EQ(upload(ann, std::string(43, 'A'), mine).headers.at("location"), "/social/login");
  // Checked after both refusals and before the good upload, so it covers the two of them.
  EXPECT_EQ(http().get("/social/v1/picture/" + annId).body, generated);
  const auto uploaded = upload(ann, ann.csrf, mine);
  EXPECT_NE(uploaded.body.find("Your new picture is up."), std::string::npos) << uploaded.status;
  EXPECT_EQ(http().get("/social/v1/picture/" + annId).body, mine);

  // Log out ends the session.
  EXPECT_EQ(submit(bob, "/social/logout", "csrf=" + bob.csrf).headers.at("location"), "/social/login");
  // Bob's browser could open this page earlier; the redirect shows that what it holds after
  // logging out no longer counts as a session.
  EXPECT_EQ(open(bob, "/social/requests").headers.at("location"), "/social/login");
}

}  // namespace
