#include "StartupProgram.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>

extern char** environ;

namespace {

std::string MakeDataDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "quibbly-startup-XXXXXX").string();
  return mkdtemp(pattern.data()) ? pattern : std::string();
}

// Child output goes to /dev/null so terminal speed is not part of the time.
void SilenceOutput(posix_spawn_file_actions_t& actions) {
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
}

}  // namespace

std::vector<std::string> StartupProgram::ArgumentsFor(const std::string& dataDir) const {
  std::vector<std::string> args = argv_;
  for (auto& a : args)
    if (a == "{data}") a = dataDir;
  return args;
}

double StartupProgram::RunOnce() const {
  std::string dataDir = MakeDataDir();
  std::vector<std::string> args = ArgumentsFor(dataDir);
  std::vector<char*> cargs;
  for (auto& a : args) cargs.push_back(a.data());
  cargs.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  SilenceOutput(actions);
  auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  int status = -1;
  bool ok = posix_spawnp(&pid, cargs[0], &actions, nullptr, cargs.data(), environ) == 0 &&
            waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  auto stop = std::chrono::steady_clock::now();
  posix_spawn_file_actions_destroy(&actions);
  std::error_code ec;
  if (!dataDir.empty()) std::filesystem::remove_all(dataDir, ec);
  return ok ? std::chrono::duration<double, std::milli>(stop - start).count() : -1;
}

double StartupProgram::Percentile(double q) const {
  if (ms_.empty()) return NAN;
  std::vector<double> sorted = ms_;
  std::sort(sorted.begin(), sorted.end());
  size_t rank = size_t(std::ceil(q * double(sorted.size())));
  return sorted[std::clamp<size_t>(rank, 1, sorted.size()) - 1];
}
