// The game configuration: the packed file, a player's own file over it, dotted
// look-ups, and store links as a desktop opens them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/Platform.h"
#include "engine/Resources.h"
#include "services/GameConfig.h"

namespace {

namespace fs = std::filesystem;

class GameConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("quibbly-config-" + std::to_string(getpid()));
    // The folders have to exist before Write is called, because an output stream creates a file
    // but not its parent folders.
    fs::create_directories(dir_ / "res" / "config");
    fs::create_directories(dir_ / "data");
    // This is a copy, not a reference. Load changes the process-wide platform record, and TearDown
    // puts the two fields back from here.
    saved_ = qe::Platform::Get();
  }
  void TearDown() override {
    qe::Platform::Get().appVersion = saved_.appVersion;
    qe::Platform::Get().packageIdentifier = saved_.packageIdentifier;
    // The configuration is also shared by the whole process, so an empty one is set to keep these
    // values out of the next test.
    GameConfig::Set(nlohmann::json::object());
    fs::remove_all(dir_);
  }
  // The temporary stream closes at the end of the statement, so the text is on disk before Load
  // reads it.
  void Write(const fs::path& file, const std::string& text) { std::ofstream(file) << text; }

  fs::path dir_;
  qe::Platform saved_;
};

TEST_F(GameConfigTest, PlayersFileOverridesThePackedOne) {
  Write(dir_ / "res" / "config" / "config.json",
        R"({"supportEmail": "a@x.test", "packageIdentifier": "com.x.game",
            "services": {"backend": {"url": "http://packed", "titleId": "k1"}}})");
  // This file sets only the url inside the nested backend object. Replacing services as a whole
  // would lose titleId, so finding k1 below shows that the two files are merged key by key at
  // depth.
  Write(dir_ / "data" / "config.json", R"({"services": {"backend": {"url": "http://mine"}}})");
  GameConfig::Load(qe::Resources(dir_ / "res"), dir_ / "data");
  const GameConfig& c = GameConfig::Get();
  EXPECT_EQ(c.String("services.backend.url"), "http://mine");
  EXPECT_EQ(c.String("services.backend.titleId"), "k1") << "keys the player did not set stay";
  EXPECT_EQ(c.supportEmail(), "a@x.test");
  EXPECT_EQ(c.String("services.nothing.here", "none"), "none");
  EXPECT_EQ(qe::Platform::Get().packageIdentifier, "com.x.game");
  EXPECT_EQ(c.StorePageLink(), "market://details?id=com.x.game");
}

TEST_F(GameConfigTest, BrokenPlayersFileIsIgnored) {
  Write(dir_ / "res" / "config" / "config.json", R"({"supportEmail": "a@x.test"})");
  Write(dir_ / "data" / "config.json", "{ not json");
  GameConfig::Load(qe::Resources(dir_ / "res"), dir_ / "data");
  EXPECT_EQ(GameConfig::Get().supportEmail(), "a@x.test");
}

TEST_F(GameConfigTest, DesktopOpensStoreLinksAsTheStoresWebPage) {
  // The web page setting is a prefix that ends in "id=", and the id from the market link is put
  // after it. A mailto link is not a store link and comes back unchanged.
  GameConfig::Set({{"storePage", {{"webPage", "https://store.test/details?id="}}}});
  const GameConfig& c = GameConfig::Get();
  EXPECT_EQ(c.LinkForDevice("market://details?id=com.x.game"), "https://store.test/details?id=com.x.game");
  EXPECT_EQ(c.LinkForDevice("mailto:a@x.test"), "mailto:a@x.test");
}

}  // namespace
