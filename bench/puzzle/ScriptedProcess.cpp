/*
 * Runs a program as a child, with one pipe feeding its standard input and another carrying its
 * standard output back. The constructor forks and wraps the parent's ends as streams for Send and
 * ReadJsonLine. Wait closes both streams, then reaps the child.
 */
#include "ScriptedProcess.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

ScriptedProcess::ScriptedProcess(const std::vector<std::string>& argv) {
  int toChild[2], fromChild[2];
  if (pipe(toChild) != 0) return;
  if (pipe(fromChild) != 0) {
    close(toChild[0]);
    close(toChild[1]);
    return;
  }
  std::vector<char*> args;
  for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    dup2(toChild[0], STDIN_FILENO);
    dup2(fromChild[1], STDOUT_FILENO);
    int devnull = open("/dev/null", O_WRONLY);
    if (devnull >= 0) dup2(devnull, STDERR_FILENO);
    close(toChild[1]);
    close(fromChild[0]);
    execv(args[0], args.data());
    _exit(127);
  }
  close(toChild[0]);
  // If the parent kept this write end, ReadJsonLine would never see end of file after the child
  // exits.
  close(fromChild[1]);
  in_ = fdopen(toChild[1], "w");
  out_ = fdopen(fromChild[0], "r");
}

ScriptedProcess::~ScriptedProcess() { Wait(); }

void ScriptedProcess::Send(const std::string& line) {
  if (!in_) return;
  std::fputs((line + "\n").c_str(), in_);
  std::fflush(in_);
}

std::string ScriptedProcess::ReadJsonLine() {
  char buf[1 << 16];
  while (out_ && std::fgets(buf, sizeof buf, out_))
    if (buf[0] == '{') return buf;
  return {};
}

int ScriptedProcess::Wait() {
  if (in_) std::fclose(in_);
  in_ = nullptr;
  if (out_) std::fclose(out_);
  out_ = nullptr;
  if (pid_ <= 0) return -1;
  int status = 0;
  pid_t p = waitpid(pid_, &status, 0);
  // Makes a repeated call, such as the destructor's after an explicit Wait, return -1 without
  // waiting again.
  pid_ = -1;
  return p > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
