// Runs a content tool and reads fixture expectations (tests of tools/).
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace quibbly::tools::test {

struct RunResult {
  int exit_code = -1;
  std::vector<std::string> lines;  // output lines, in order
};

inline std::string ShellQuote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Runs `args` (program first) in `dir`; `with_stderr` merges standard error.
inline RunResult RunTool(const std::vector<std::string>& args, const std::filesystem::path& dir,
                     bool with_stderr) {
  std::string cmd = "cd " + ShellQuote(dir.string()) + " &&";
  for (const auto& a : args) cmd += " " + ShellQuote(a);
  cmd += with_stderr ? " 2>&1" : " 2>/dev/null";
  RunResult r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  std::string out;
  std::array<char, 4096> buf;
  while (std::size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
  const int status = pclose(p);
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) r.lines.push_back(line);
  return r;
}

// Fixture header lines: "# args: ...", "# exit: N", "# expect: LINE" (a LINE ending in
// "..." matches any line that starts with the text before it).
struct Expectation {
  std::vector<std::string> args;
  int exit_code = 0;
  std::vector<std::string> lines;
};

inline Expectation ReadExpectation(const std::filesystem::path& file) {
  Expectation e;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("# args:", 0) == 0) {
      std::istringstream words(line.substr(7));
      std::string w;
      while (words >> w) e.args.push_back(w);
    } else if (line.rfind("# exit:", 0) == 0) {
      e.exit_code = std::stoi(line.substr(7));
    } else if (line.rfind("# expect: ", 0) == 0) {
      e.lines.push_back(line.substr(10));
    }
  }
  return e;
}

inline bool LineMatches(const std::string& expected, const std::string& actual) {
  if (expected.size() >= 3 && expected.compare(expected.size() - 3, 3, "...") == 0) {
    return actual.rfind(expected.substr(0, expected.size() - 3), 0) == 0;
  }
  return expected == actual;
}

inline std::string Joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += "  " + l + "\n";
  return s;
}

}  // namespace quibbly::tools::test
