// The real game killed with SIGKILL at random moments of play, again and again
// on the same data folder: hints, the solve, level ends, result screens and
// wheel spins, driven through `quibbly --headless --script -` by a small player
// that reads the game's state after every step. After each restart the coins,
// the level counter and the star total are at least what the game had shown
// before the kill (less only the price of a help whose press was cut off before
// its state came back).
//
//   kill_test --kills N [--seed S]     (the test command runs a few dozen)
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

int gKills = 30;
unsigned gSeed = 1;

// One running game, its script on standard input and its answers on standard output.
class Game {
 public:
  Game(const std::vector<std::string>& args) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 2);
      close(in[1]);
      close(out[0]);
      std::vector<char*> argv;
      for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    in_ = in[1];
    out_ = out[0];
  }
  ~Game() {
    Kill();
    if (in_ >= 0) close(in_);
    if (out_ >= 0) close(out_);
  }
  bool ok() const { return pid_ > 0; }

  void Send(const std::string& line) {
    std::string l = line + "\n";
    if (in_ >= 0 && write(in_, l.data(), l.size()) != ssize_t(l.size())) {
      close(in_);
      in_ = -1;
    }
  }
  // The next JSON line, or none when the game ended or stayed silent too long.
  std::optional<json> Read(int timeoutMs = 20000) {
    for (;;) {
      if (auto line = TakeLine()) {
        if (!line->empty() && (*line)[0] == '{') return json::parse(*line, nullptr, false);
        continue;
      }
      pollfd p{out_, POLLIN, 0};
      if (poll(&p, 1, timeoutMs) <= 0) return std::nullopt;
      char buf[1 << 16];
      ssize_t n = read(out_, buf, sizeof buf);
      if (n <= 0) return std::nullopt;
      buffer_.append(buf, size_t(n));
    }
  }
  std::optional<json> Ask(const std::string& query) {
    Send(query);
    return Read();
  }
  void Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  // Every whole line the game wrote before it died.
  std::vector<json> Drain() {
    std::vector<json> out;
    while (auto j = Read(200)) out.push_back(*j);
    return out;
  }

 private:
  std::optional<std::string> TakeLine() {
    size_t nl = buffer_.find('\n');
    if (nl == std::string::npos) return std::nullopt;
    std::string line = buffer_.substr(0, nl);
    buffer_.erase(0, nl + 1);
    return line;
  }
  pid_t pid_ = -1;
  int in_ = -1, out_ = -1;
  std::string buffer_;
};

// What the game had shown: the progress a restart must not fall below.
struct Shown {
  int coins = 0, level = 0, stars = 0;
  static Shown Of(const json& state) {
    const json& g = state["global"];
    return {g["coins"].get<int>(), g["levelNumber"][0].get<int>(), g["stageStars"][0].get<int>()};
  }
};

bool Visible(const json& st, const std::string& panel) {
  for (const auto& p : st["panels"])
    if (p == panel) return true;
  return false;
}

// The price of a press that may have been taken without its state coming back.
int PriceOf(const std::string& command) {
  if (command == "click hint1Button") return 10;
  if (command == "click hintSolveButton") return 99;
  return 0;
}

// A player that keeps going: answers popups, hints once a level, then solves,
// goes on from the result screen, and spins the wheel from the main menu.
class Player {
 public:
  std::string Next(const json& st) {
    if (std::string press = PopupButton(st); !press.empty()) return "click " + press;
    if (!st["wheel"].is_null()) return Wheel(st["wheel"]);
    switch (st["gameState"].get<int>()) {
      case 2: return resultShown_++ % 2 == 0 ? "wait 2.5" : "click nextButton";
      case 1: return Play(st);
      default: return Menu(st);
    }
  }

 private:
  static std::string PopupButton(const json& st) {
    for (const auto& p : st["popups"])
      for (const char* wanted : {"noButton", "laterButton", "closeButton", "okButton", "yesButton"})
        for (const auto& b : p["buttons"])
          if (b["name"] == wanted && b["interactable"] == true)
            return p["class"].get<std::string>() + "/" + wanted;
    return "";
  }
  static std::string Wheel(const json& wheel) {
    if (wheel["atRest"] == false) return "wait 1";  // turning, or its coins flying
    if (wheel["canSpin"] == true) return "click spinbutton";
    return "click WheelPopup/closeButton";
  }
  std::string Play(const json& st) {
    resultShown_ = 0;
    const json& g = st["game"];
    if (g.is_null()) return "wait 0.5";
    if (st["panels"].dump().find("pausePanel") != std::string::npos) return "click resumeButton";
    if (g["isGameOver"] == true) return "wait 1";
    const bool ready = g["time"].get<double>() > 1.2;
    const int level = g["levelFile"].get<int>();
    if (ready && hinted_ != level && g["hint1Button"]["visible"] == true && g["hint1Button"]["interactable"] == true) {
      hinted_ = level;
      return "click hint1Button";
    }
    if (ready && g["hintSolveButton"]["interactable"] == true) return "click hintSolveButton";
    return "wait 0.6";
  }
  std::string Menu(const json& st) {
    if (Visible(st, "StageMenu")) return "click stage:0";
    if (!wheelTried_) {
      wheelTried_ = true;
      return "click spinButton";
    }
    return "click playButton";
  }

  int hinted_ = -1;
  int resultShown_ = 0;
  bool wheelTried_ = false;
};

std::string Iso(int run) {
  // A new run every seven hours of game-world time: a fresh batch of spins each time.
  std::tm t{};
  t.tm_year = 2024 - 1900;
  t.tm_mon = 4;
  t.tm_mday = 1;
  t.tm_hour = 10 + 7 * run;
  std::mktime(&t);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &t);
  return buf;
}

TEST(KillTest, ProgressAndCoinsNeverFallBelowWhatWasShown) {
  const fs::path dir = fs::temp_directory_path() / ("quibbly-kill-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::mt19937 rnd(gSeed);
  std::optional<Shown> shown;
  int pendingPrice = 0;
  std::map<std::string, int> cutOff;  // what the game was doing when it was killed
  for (int run = 0; run <= gKills; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    std::vector<std::string> args = {QUIBBLY_BIN, "--headless", "--seed", std::to_string(rnd() % 1000),
                                     "--data-dir", (dir / "data").string(), "--now", Iso(run), "--script", "-"};
    json prefs = json::object();
    if (run == 0)
      prefs = {{"Coins", 100000}, {"Level", 5}, {"dateTime", "662380416000000000"}, {"HintUsed", "Yes"},
               {"HintSolvedUsed", "Yes"}};
    if (shown && shown->level >= 95) {
      prefs["Level"] = 5;  // near the stage's end: start its levels again, deliberately
      shown->level = 5;
    }
    if (!prefs.empty()) {
      std::ofstream(dir / "prefs.json") << prefs.dump();
      args.insert(args.end() - 2, {"--prefs", (dir / "prefs.json").string()});
    }
    Game game(args);
    ASSERT_TRUE(game.ok());
    auto st = game.Ask("state");
    ASSERT_TRUE(st && st->contains("global")) << "the game did not start";
    const Shown now = Shown::Of(*st);
    if (shown) {
      EXPECT_GE(now.coins, shown->coins - pendingPrice) << "coins went back";
      EXPECT_GE(now.level, shown->level) << "the level counter went back";
      EXPECT_GE(now.stars, shown->stars) << "the star total went back";
    }
    shown = now;
    if (std::getenv("KILL_TEST_VERBOSE"))
      std::printf("run %d: coins %d, level %d, stars %d\n", run, now.coins, now.level, now.stars);
    if (run == gKills) break;
    Player player;
    const int steps = 1 + int(rnd() % 30);
    for (int step = 1; step <= steps; ++step) {
      const std::string command = player.Next(*st);
      if (step == steps) {
        game.Send(command);
        game.Send("state");
        std::this_thread::sleep_for(std::chrono::microseconds(rnd() % 6000));
        game.Kill();
        pendingPrice = PriceOf(command);
        ++cutOff[command.substr(0, command.find('\n'))];
        for (const json& line : game.Drain())
          if (line.contains("global")) {
            shown = Shown::Of(line);
            pendingPrice = 0;  // its state came back: the press was counted
          }
        break;
      }
      game.Send(command);
      st = game.Ask("state");
      ASSERT_TRUE(st && st->contains("global")) << "no state after " << command;
      shown = Shown::Of(*st);
    }
  }
  std::string summary;
  for (const auto& [what, n] : cutOff) summary += "  " + std::to_string(n) + " x " + what + "\n";
  std::printf("%d kills; cut off during:\n%s", gKills, summary.c_str());
  fs::remove_all(dir);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string(argv[i]) == "--kills") gKills = std::max(1, std::atoi(argv[i + 1]));
    if (std::string(argv[i]) == "--seed") gSeed = unsigned(std::atoi(argv[i + 1]));
  }
  return RUN_ALL_TESTS();
}
