// The server's request readers on their own (no process): the game-services
// and social bodies and parameters, with the inputs that once got through
// (loose numbers, repeated recipients, text that is not UTF-8) or that shape
// what the reader gives back.
#include <gtest/gtest.h>

#include "server/protocol/ApiError.h"
#include "server/protocol/AuthorizeRequest.h"
#include "server/protocol/GameServicesBodies.h"
#include "server/protocol/QueryString.h"
#include "server/protocol/SocialBodies.h"

namespace {

using nlohmann::json;

qs::QueryParams Query(const std::string& text) {
  const qs::RequestTarget t = qs::parseTarget("/x?" + text);
  EXPECT_TRUE(t.valid) << text;
  return t.query;
}

// The status an ApiError of `read` has, or 0 when it reads.
template <class Read>
int StatusOf(Read read) {
  try {
    read();
    return 0;
  } catch (const qs::ApiError& e) {
    return e.status();
  }
}

TEST(RequestReaders, BoardListingsTakePlainNumbersAndKnownViews) {
  struct {
    const char* query;
    int status;
    int limit;
    const char* view;
  } cases[] = {
      {"", 0, 25, "top"},           {"around=1", 0, 25, "around"},   {"view=friends&limit=100", 0, 100, "friends"},
      {"limit=010", 0, 10, "top"},  {"limit=5abc", 422, 0, ""},      {"limit=%2B5", 422, 0, ""},
      {"limit=+5", 422, 0, ""},     {"limit=0", 422, 0, ""},         {"limit=101", 422, 0, ""},
      {"limit=", 422, 0, ""},       {"limit=99999999999", 422, 0, ""}, {"view=sideways", 422, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    qs::BoardListing l;
    EXPECT_EQ(StatusOf([&] { l = qs::parseBoardListing(Query(c.query)); }), c.status);
    if (c.status == 0) {
      EXPECT_EQ(l.limit, c.limit);
      EXPECT_EQ(l.view, c.view);
    }
  }
}

TEST(RequestReaders, GameServicesBodies) {
  EXPECT_EQ(qs::parseScoreReport(R"({"score":9223372036854775807})"), INT64_MAX);
  for (const char* bad : {R"({"score":9223372036854775808})", R"({"score":18446744073709551615})", R"({"score":-1})",
                          R"({"score":1.5})", R"({"score":"3"})", R"({})", ""})
    EXPECT_EQ(StatusOf([&] { qs::parseScoreReport(bad); }), std::string(bad).empty() ? 400 : 422) << bad;
  EXPECT_EQ(qs::parseProgressReport(""), 100);
  EXPECT_EQ(qs::parseProgressReport(R"({"percent":0})"), 0);
  EXPECT_EQ(StatusOf([] { qs::parseProgressReport(R"({"percent":100.5})"); }), 422);
  EXPECT_FALSE(qs::parseGsSignIn(""));
  EXPECT_EQ(*qs::parseGsSignIn(R"({"deviceSession":"abc"})"), "abc");
  EXPECT_EQ(StatusOf([] { qs::parseGsSignIn(R"({"deviceSession":7})"); }), 422);
}

TEST(RequestReaders, AnAppRequestNamesEachRecipientOnce) {
  const qs::AppRequestBody r =
      qs::parseAppRequest(R"({"message":"hi","to":["5",5,"6",18446744073709551615,"7"],"exclude_ids":[7]})");
  EXPECT_EQ(r.to, (std::vector<std::string>{"5", "6", "18446744073709551615"}));
  json many = {{"message", "hi"}, {"to", json::array()}};
  for (int i = 0; i < 60; ++i) many["to"].push_back("1");  // one friend named sixty times
  EXPECT_EQ(qs::parseAppRequest(many.dump()).to.size(), 1u);
  for (int i = 0; i < 60; ++i) many["to"].push_back(std::to_string(i));
  EXPECT_EQ(StatusOf([&] { qs::parseAppRequest(many.dump()); }), 422);
  EXPECT_EQ(StatusOf([] { qs::parseAppRequest(R"({"message":"hi","to":"5"})"); }), 422);
  EXPECT_EQ(StatusOf([] { qs::parseAppRequest(R"({"message":"hi","to":["5","6"],"max_recipients":1})"); }), 422);
}

TEST(RequestReaders, TextThatIsNotUtf8NeverReachesARoute) {
  // Such bytes went on to the database (PostgreSQL refused them with an error,
  // answered as 500) and into JSON answers (which cannot be written).
  for (const char* target : {"/social/v1/picture/%FF", "/x?username=%C3%28", "/x?%ED%A0%80=1", "/x?a=%F4%90%80%80"})
    EXPECT_FALSE(qs::parseTarget(target).valid) << target;
  EXPECT_TRUE(qs::parseTarget("/x?name=%C3%A9l%C3%A8ve").valid);
  EXPECT_FALSE(qs::parseForm("username=%FF&password=secret-pass"));
  // A photo's message is a multipart part: any bytes unless checked.
  const std::string png = std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x02\0\0\0\x02\x08\x06\0\0\0", 29) + "crc!";
  auto post = [&](const std::string& message) {
    return "--B\r\nContent-Disposition: form-data; name=\"image\"\r\n\r\n" + png +
           "\r\n--B\r\nContent-Disposition: form-data; name=\"message\"\r\n\r\n" + message + "\r\n--B--\r\n";
  };
  EXPECT_EQ(qs::parsePhotoPost("multipart/form-data; boundary=B", post("My score!")).message, "My score!");
  EXPECT_EQ(StatusOf([&] { qs::parsePhotoPost("multipart/form-data; boundary=B", post("My s\xff\xff")); }), 422);
  EXPECT_TRUE(qs::readSignupForm({{"name", "Ann \xff"}, {"username", "ann"}, {"password", "long-enough"}}).refusal);
}

TEST(RequestReaders, TheLoginGoesBackToTheAppsOwnAddress) {
  const std::string challenge(43, 'c');
  qs::QueryParams params = {{"response_type", "code"}, {"client_id", "app"}, {"redirect_uri", "http://[::1]:5000/cb"},
                            {"state", "a b&c=\r\n"}, {"code_challenge", challenge}, {"code_challenge_method", "S256"}};
  std::string why;
  const auto r = qs::AuthorizeRequest::check(params, "app", why);
  ASSERT_TRUE(r) << why;
  EXPECT_EQ(r->scopes, std::vector<std::string>{"public_profile"});
  EXPECT_EQ(r->back("code=x"), "http://[::1]:5000/cb?code=x&state=a%20b%26c%3D%0D%0A");
  for (auto [key, value] : {std::pair{"redirect_uri", "http://127.0.0.1@evil:5000/cb"}, {"client_id", "other"},
                            {"code_challenge_method", "plain"}, {"scope", "public_profile,read_mail"}}) {
    qs::QueryParams bad = params;
    bad[key] = value;
    EXPECT_FALSE(qs::AuthorizeRequest::check(bad, "app", why)) << key;
    EXPECT_FALSE(why.empty());
  }
}

}  // namespace
