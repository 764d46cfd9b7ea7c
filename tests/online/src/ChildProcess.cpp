#include "online/ChildProcess.h"

#include <csignal>
#include <fcntl.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace qtest {

// Starts helper programs with their output sent to a log file and waits for them with a time
// limit. spawn returns as soon as the child is forked, and a program that cannot be started shows
// up later as exit code 127. tryWait polls and may give up, wait kills a child that overruns, and
// run is spawn followed by wait. Each child must be waited for once, since reaping it ends the
// life of its pid.
pid_t ChildProcess::spawn(const std::vector<std::string>& argv, int stdinFd, int stdoutFd,
                          const std::string& logPath) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // Append mode lets several runs share one log without overwriting each other.
  const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    const int in = stdinFd >= 0 ? stdinFd : open("/dev/null", O_RDONLY);
    dup2(in, 0);
    // dup2 clears close-on-exec on the copies, so the log stays open as the child's output while
    // the original descriptor closes.
    dup2(stdoutFd >= 0 ? stdoutFd : log, 1);
    dup2(log, 2);
    execvp(args[0], args.data());
    // Reached only if execvp fails; _exit skips the exit handlers and buffers copied from the
    // parent.
    _exit(127);
  }
  if (log >= 0) close(log);
  return pid;
}

namespace {

// Exit code 3 gives 3, and death by SIGKILL gives -9.
int decode(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return -WTERMSIG(status);
  return -1;
}

}  // namespace

// An empty result means still running. A zero limit makes it a quick check.
std::optional<int> ChildProcess::tryWait(pid_t pid, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  for (;;) {
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) return decode(status);
    if (r < 0) return -1;
    if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

int ChildProcess::wait(pid_t pid, std::chrono::milliseconds limit) {
  if (auto status = tryWait(pid, limit)) return *status;
  ::kill(pid, SIGKILL);
  int status = 0;
  // Blocks without a limit, which is fine after SIGKILL, and reaps the child.
  waitpid(pid, &status, 0);
  return decode(status);
}

int ChildProcess::run(const std::vector<std::string>& argv, const std::string& logPath,
                      std::chrono::milliseconds limit) {
  return wait(spawn(argv, -1, -1, logPath), limit);
}

}  // namespace qtest
