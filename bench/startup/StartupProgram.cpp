/*
 * Times one program's cold start by spawning it with silenced output and waiting for it to exit.
 * RunOnce makes a fresh folder, puts its path into the arguments, and takes the wall time around
 * spawn and wait. The first-frame time comes from a stamp the child writes to a file named in its
 * environment. Percentile summarises the recorded times.
 */
#include "StartupProgram.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

extern char** environ;

namespace {

std::string MakeDataDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "quibbly-startup-XXXXXX").string();
  // mkdtemp replaces the X's in pattern in place, so pattern then holds the real path; failure
  // gives an empty string.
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

// The monotonic time (ns) a run wrote to its first-frame file, or -1.
long long ReadStamp(const std::string& file) {
  long long ns = -1;
  if (FILE* f = std::fopen(file.c_str(), "r")) {
    if (std::fscanf(f, "%lld", &ns) != 1) ns = -1;
    std::fclose(f);
  }
  return ns;
}

StartupProgram::Times StartupProgram::RunOnce() const {
  std::string dataDir = MakeDataDir();
  // Beside the folder, not in it, so removing the folder below leaves the stamp readable.
  std::string stampFile = dataDir + ".first-frame";
  std::remove(stampFile.c_str());
  setenv("QUIBBLY_FIRST_FRAME_FILE", stampFile.c_str(), 1);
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
  Times t;
  // A failed spawn or non-zero exit keeps both times at -1.
  if (!ok) return t;
  t.wall = std::chrono::duration<double, std::milli>(stop - start).count();
  long long stamp = ReadStamp(stampFile);
  std::remove(stampFile.c_str());
  // Both processes read the same monotonic clock, so the child's stamp minus this start is the
  // elapsed time.
  long long startNs = std::chrono::duration_cast<std::chrono::nanoseconds>(start.time_since_epoch()).count();
  if (stamp > 0) t.firstFrame = double(stamp - startNs) / 1e6;
  return t;
}

double StartupProgram::Percentile(const std::vector<double>& ms, double q) {
  if (ms.empty()) return NAN;
  std::vector<double> sorted = ms;
  std::sort(sorted.begin(), sorted.end());
  // With 5 values, q 0.5 gives ceil(2.5) = 3, the third smallest; q 0 gives rank 0, clamped to 1,
  // the minimum.
  size_t rank = size_t(std::ceil(q * double(sorted.size())));
  return sorted[std::clamp<size_t>(rank, 1, sorted.size()) - 1];
}
