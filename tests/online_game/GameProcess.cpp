/*
 * Drives the game as a headless child process: commands go to its standard input and answers come
 * back one line at a time. The constructor writes the input files and spawns the game, Do() sends
 * a command, and Query() sends one and reads its answer as JSON. Await(), SolveLevel() and
 * PlayStageLevel() are built from these. Answers are matched to commands by order alone, so a
 * command that prints a line should go through Query(). The log goes to a file in the data
 * directory.
 */
#include "GameProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

#include "online/ChildProcess.h"

namespace fs = std::filesystem;

GameProcess::GameProcess(Options o) : options_(std::move(o)) {
  fs::create_directories(options_.dataDir);
  logPath_ = options_.dataDir + "/game.log";
  if (!options_.socialToken.empty())
    std::ofstream(options_.dataDir + "/social.json") << nlohmann::json{{"accessToken", options_.socialToken}}.dump();
  std::vector<std::string> argv = {QUIBBLY_BIN, "--headless", "--script", "-", "--data-dir", options_.dataDir};
  if (!options_.server.empty()) argv.insert(argv.end(), {"--server", options_.server});
  // Null means no preferences file, while an empty object is still written and passed on.
  if (!options_.prefs.is_null()) {
    std::string prefs = options_.dataDir + "/prefs.json";
    std::ofstream(prefs) << options_.prefs.dump();
    argv.insert(argv.end(), {"--prefs", prefs});
  }
  if (options_.realtime > 0) {
    // A stream prints 2 as "2", where to_string would give "2.000000".
    std::ostringstream speed;
    speed << "--realtime=" << options_.realtime;
    argv.push_back(speed.str());
  }
  argv.insert(argv.end(), options_.args.begin(), options_.args.end());
  int toGame[2], fromGame[2];
  if (pipe2(toGame, O_CLOEXEC) != 0 || pipe2(fromGame, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  pid_ = qtest::ChildProcess::spawn(argv, toGame[0], fromGame[1], logPath_);
  close(toGame[0]);
  // While the parent kept this write end, ReadLine() would never see the end of the output after
  // the game exits.
  close(fromGame[1]);
  in_ = toGame[1];
  out_ = fromGame[0];
  signal(SIGPIPE, SIG_IGN);  // a game that exited makes writes fail, not the test die
}

GameProcess::~GameProcess() {
  // Quit() sets pid_ to -1, so a game that ended in order is not signalled again.
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    qtest::ChildProcess::wait(pid_, std::chrono::seconds(5));
  }
  if (in_ >= 0) close(in_);
  if (out_ >= 0) close(out_);
}

void GameProcess::Do(const std::string& line) {
  std::string l = line + "\n";
  // A failed write is not reported here; it shows when the next answer fails to arrive.
  if (in_ < 0 || write(in_, l.data(), l.size()) != ssize_t(l.size())) return;
}

bool GameProcess::ReadLine(std::string& line, double seconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(long(seconds * 1000));
  for (;;) {
    // The buffer is searched first, because one read may bring several lines. Those left over are
    // served by later calls, even after the pipe has closed.
    size_t nl = buffer_.find('\n');
    if (nl != std::string::npos) {
      line = buffer_.substr(0, nl);
      buffer_.erase(0, nl + 1);
      return true;
    }
    long left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
    if (left <= 0 || out_ < 0) return false;
    pollfd p{out_, POLLIN, 0};
    // A timeout or an interrupted poll goes back to the top, where the deadline decides.
    if (poll(&p, 1, int(left)) <= 0) continue;
    char buf[65536];
    ssize_t n = read(out_, buf, sizeof buf);
    if (n <= 0) {
      close(out_);
      // Later calls then fail at once and do not wait out their time.
      out_ = -1;
      return false;
    }
    buffer_.append(buf, size_t(n));
  }
}

nlohmann::json GameProcess::Query(const std::string& line, double seconds) {
  Do(line);
  std::string answer;
  // No answer gives null and a line that is not JSON gives a discarded value; neither is an
  // object, which is what Await() tests for.
  if (!ReadLine(answer, seconds)) return nullptr;
  return nlohmann::json::parse(answer, nullptr, false);
}

bool GameProcess::Await(const std::string& path, const std::string& op, const std::string& value, double seconds,
                        std::string* why) {
  // The state after the await doubles as the sign that it held.
  std::ostringstream cmd;
  cmd << "await " << path << " " << op << " " << value << " " << seconds;
  Do(cmd.str());
  // The game may spend the full time on the await before it gets to this command, so the read
  // allows 15 s more.
  nlohmann::json after = Query("state", seconds + 15);
  if (after.is_object()) return true;
  if (why) *why = log();
  return false;
}

void GameProcess::SolveLevel() {
  nlohmann::json game = State()["game"];
  if (!game.is_object()) return;
  std::ifstream file(std::string(QUIBBLY_LEVELS) + "/Level" + std::to_string(game["levelFile"].get<int>()) + ".json");
  nlohmann::json level = nlohmann::json::parse(file, nullptr, false);
  std::set<size_t> used;
  const nlohmann::json& pool = game["pool"];
  // Follows the first listed answer and clicks, for each emoji, the first pool slot of that name
  // not used yet. With the pool A, B, A and the answer A, A, B it clicks slots 0, 2 and 1.
  for (const auto& block : level["answer"][0]["blocks"])
    for (const auto& e : block["emojis"])
      for (size_t p = 0; p < pool.size(); ++p) {
        // Slots are matched against the pool as it was before the first click, so used has to
        // remember which are gone.
        if (used.count(p) || pool[p] != e["emojiName"]) continue;
        used.insert(p);
        Do("click pool:" + std::to_string(p));
        Do("wait 0.6");
        break;
      }
}

bool GameProcess::PlayStageLevel(int stage, std::string* why) {
  Do("click playButton");
  Do("wait 0.5");
  Do("click stage:" + std::to_string(stage));
  // The board is ready once its pool is laid out and its entry has played.
  if (!Await("game.pool.0", "!=", "null", 10, why) || !Await("game.time", ">", "1.2", 10, why)) return false;
  // The result true means that the clicks were sent, not that the level was won; a caller has to
  // await that.
  SolveLevel();
  return true;
}

int GameProcess::Quit() {
  Do("quit");
  // Closing the input also ends the script for a game that did not act on the quit command.
  close(in_);
  in_ = -1;
  int status = qtest::ChildProcess::wait(pid_, std::chrono::seconds(20));
  // Keeps the destructor from killing or waiting for a process that is already reaped.
  pid_ = -1;
  return status;
}

std::string GameProcess::log() const {
  std::ifstream in(logPath_);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
