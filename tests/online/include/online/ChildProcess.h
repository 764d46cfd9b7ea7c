#pragma once
// fork/exec without a shell, and waiting for one child by its pid.
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace qtest {

class ChildProcess {
 public:
  // stdout goes to `stdoutFd` (or the log when -1), stderr to `logPath`
  // (appended); stdin is /dev/null. Returns the pid.
  static pid_t spawn(const std::vector<std::string>& argv, int stdinFd, int stdoutFd, const std::string& logPath);
  // waitpid(pid) for at most `limit`, then SIGKILL and wait. Returns the exit
  // status, or -signal when it was killed.
  static int wait(pid_t pid, std::chrono::milliseconds limit);
  // waitpid(pid) for at most `limit`; nullopt (and still running) after it.
  static std::optional<int> tryWait(pid_t pid, std::chrono::milliseconds limit);
  // spawn + wait: a command's exit status.
  static int run(const std::vector<std::string>& argv, const std::string& logPath,
                 std::chrono::milliseconds limit = std::chrono::seconds(60));
};

}  // namespace qtest
