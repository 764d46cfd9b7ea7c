#pragma once
// Runs a script of driver commands against the running game, one per line:
// wait, frames, click, drag, press/move/release, key NAME (back, shift+tab, ...),
// hover, hold, type, state, node, prefs, screenshot, set now|network|video|focus,
// await, quit. Queries print one JSON
// line on standard output, flushed at once. A bad line or an unknown/inactive target stops the run with
// the line number and the reason on standard error and a non-zero exit.
#include <functional>
#include <istream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

namespace qe {

class HeadlessRunner;
class Node;
class SettingsStore;

class ScriptDriver {
 public:
  struct Hooks {
    // The game's state for `state`; the driver adds what the engine knows.
    std::function<nlohmann::json()> state;
    // Game-specific targets "pool:N", "slot:N", "stage:N": return the node, or
    // null with a reason.
    std::function<Node*(const std::string& kind, int index, std::string& why)> target;
    // `set video on|off` and other game settings the driver may switch.
    std::function<bool(const std::string& what, const std::string& value, std::string& why)> set;
    // The user-like quit path (saving); the driver stops after it.
    std::function<void()> quit;
  };

  ScriptDriver(HeadlessRunner& runner, SettingsStore* store, Hooks hooks, std::ostream& out,
               std::ostream& err);

  // Returns the process exit code: 0 when every line ran.
  int Run(std::istream& script, const std::string& scriptName);
  // One line; false with `why` set when it fails.
  bool Execute(const std::string& line, std::string& why);

  // Resolves a TARGET (name, "A/B" path, or game form) to an active node.
  Node* Resolve(const std::string& target, std::string& why);
  static nlohmann::json Describe(Node* n);

 private:
  bool Key(const std::string& chord, std::string& why);
  bool Hover(const std::string& target, std::string& why);
  bool Hold(const std::vector<std::string>& args, std::string& why);
  bool Click(const std::vector<std::string>& args, std::string& why);
  bool Drag(const std::vector<std::string>& args, std::string& why);
  bool Pointer(const std::string& cmd, const std::vector<std::string>& args, std::string& why);
  bool Set(const std::vector<std::string>& args, std::string& why);
  // await PATH OP VALUE SECONDS: frames paced to the wall clock until the
  // condition holds on the `state` JSON; an error after SECONDS of wall time.
  bool Await(const std::vector<std::string>& args, std::string& why);
  nlohmann::json State();

  HeadlessRunner& runner_;
  SettingsStore* store_;
  Hooks hooks_;
  std::ostream& out_;
  std::ostream& err_;
  bool quit_ = false;
};

}  // namespace qe
