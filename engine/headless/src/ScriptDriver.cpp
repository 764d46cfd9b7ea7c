/*
 * Drives the game from text: Run reads a line, Execute splits it and picks a command, and input
 * commands write into the shared Input and then step the runner so that the scene sees it. The
 * runner clears one-frame input flags after each step, so a flag has to be set before the frame
 * meant for it, and a press and its release need separate frames. Commands that name a target turn
 * it into a node through Resolve first. A failing command returns false with the reason in `why`,
 * which Run reports. Queries write to out_ and step no frame.
 */
#include "engine/headless/ScriptDriver.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <algorithm>
#include <sstream>

#include "engine/Input.h"
#include "engine/Node.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "engine/SettingsStore.h"
#include "engine/headless/HeadlessRunner.h"
#include "engine/headless/ScriptLine.h"
#include "engine/ui/Button.h"
#include "engine/ui/KeyboardFocus.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace qe {

namespace {

bool ToDouble(const std::string& s, double& v) { return ScriptLine::Number(s, v); }
bool ToInt(const std::string& s, int& v) { return ScriptLine::Integer(s, v); }

// First active node of that name, in scene order, under `from`.
Node* FindActive(Node* from, const std::string& name) {
  // An inactive node hides its whole subtree, even children whose own flag is on. A node is tested
  // before its children, so the outermost match wins.
  if (!from->activeSelf()) return nullptr;
  if (from->name() == name) return from;
  for (auto& ch : from->children())
    if (Node* n = FindActive(ch.get(), name)) return n;
  return nullptr;
}

// Leaves `from` itself out, so that "A/A" means an A nested inside another A and cannot match the
// same node twice.
Node* FindActiveBelow(Node* from, const std::string& name) {
  for (auto& ch : from->children())
    if (Node* n = FindActive(ch.get(), name)) return n;
  return nullptr;
}

// A node the player can see: active in the hierarchy.
bool Visible(Node* n) { return n && n->activeInHierarchy(); }

// The value at a dotted path ("backend.signedIn", "global.levelNumber.0"); null
// when the path leads nowhere.
nlohmann::json AtPath(const nlohmann::json& root, const std::string& path) {
  // A pointer moves down the tree, so only the final value is copied. An empty path has no parts
  // and returns the whole document.
  const nlohmann::json* at = &root;
  std::stringstream parts(path);
  std::string part;
  while (std::getline(parts, part, '.')) {
    int index;
    // The same part can be a key or an index: in "panels.0" the 0 is an index because panels is an
    // array, while on an object it would be looked up as the key "0".
    if (at->is_object() && at->contains(part)) at = &(*at)[part];
    else if (at->is_array() && ToInt(part, index) && index >= 0 && size_t(index) < at->size()) at = &(*at)[index];
    else return nullptr;
  }
  return *at;
}

// The condition of `await`: == and != on any JSON values; <, <=, >, >= on numbers.
bool Holds(const nlohmann::json& v, const std::string& op, const nlohmann::json& want) {
  // A path that leads nowhere arrives as null, so != against a number or text holds at once, while
  // the ordered comparisons below stay false until a number appears.
  if (op == "==") return v == want;
  if (op == "!=") return v != want;
  if (!v.is_number() || !want.is_number()) return false;
  double a = v.get<double>(), b = want.get<double>();
  if (op == "<") return a < b;
  if (op == "<=") return a <= b;
  if (op == ">") return a > b;
  // Await has already checked the operator against its list, so only >= is left here.
  return a >= b;
}

}  // namespace

ScriptDriver::ScriptDriver(HeadlessRunner& runner, SettingsStore* store, Hooks hooks,
                           std::ostream& out, std::ostream& err)
    : runner_(runner), store_(store), hooks_(std::move(hooks)), out_(out), err_(err) {}

int ScriptDriver::Run(std::istream& script, const std::string& name) {
  std::string line;
  int number = 0;
  while (!quit_ && std::getline(script, line)) {
    ++number;
    // Split treats a carriage return as a blank, but `type` takes its text raw and would otherwise
    // type it.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string why;
    if (!Execute(line, why)) {
      err_ << name << ":" << number << ": " << line << "\n" << name << ":" << number
           << ": error: " << why << std::endl;
      // The first failing line ends the run, without the quit hook.
      return 2;
    }
    out_.flush();
  }
  // The `quit` command has already called the hook, so quit_ keeps it from running twice.
  if (!quit_ && hooks_.quit) hooks_.quit();  // the end of a script closes the game
  return 0;
}

bool ScriptDriver::Execute(const std::string& line, std::string& why) {
  const ScriptLine parsed = ScriptLine::Split(line);
  if (parsed.command.empty()) return true;
  const std::string& cmd = parsed.command;
  const std::vector<std::string>& args = parsed.args;
  // The count must match exactly. Arguments are split at blanks, so a node name with a space in it
  // counts as two and is refused by `click`.
  auto need = [&](size_t n) {
    if (args.size() == n) return true;
    why = "'" + cmd + "' takes " + std::to_string(n) + " argument" + (n == 1 ? "" : "s");
    return false;
  };
  if (cmd == "wait") {
    double s;
    if (!need(1)) return false;
    // The comma sets `why` first and then yields false; the other one-line errors use the same
    // form.
    if (!ScriptLine::Seconds(args[0], s)) return why = "wait needs seconds from 0 to 3600", false;
    // The runner rounds to whole steps: 0.5 s is 30 frames, and 0.008 s (0.48 of a step) is none.
    // It stops early once the game has asked to quit.
    runner_.Wait(s);
    return true;
  }
  if (cmd == "frames") {
    int n;
    if (!need(1)) return false;
    if (!ScriptLine::FrameCount(args[0], n)) return why = "frames needs a count from 0 to 216000", false;
    runner_.Frames(n);
    return true;
  }
  // need() comes first in each of these, so the handlers can index args without checking the size.
  if (cmd == "click") return need(1) && Click(args, why);
  if (cmd == "drag") return need(2) && Drag(args, why);
  if (cmd == "press" || cmd == "move" || cmd == "release") return need(2) && Pointer(cmd, args, why);
  if (cmd == "key") return need(1) && Key(args[0], why);
  if (cmd == "hover") return need(1) && Hover(args[0], why);
  if (cmd == "hold") return need(2) && Hold(args, why);
  if (cmd == "type") {
    // The raw text keeps its inner and trailing blanks, which the split arguments have lost.
    Input::Get().typed = parsed.rest;
    runner_.Frame();
    return true;
  }
  // Query answers are flushed at once: a program that feeds the script through a
  // pipe waits for each answer before it sends the next line.
  if (cmd == "state") {
    // The indent of -1 keeps the answer on one line, and `replace` swaps invalid UTF-8 for a
    // replacement character where dump would otherwise throw.
    out_ << State().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << std::endl;
    return true;
  }
  if (cmd == "node") {
    if (!need(1)) return false;
    Node* n = Resolve(args[0], why);
    if (!n) return false;
    out_ << Describe(n).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << std::endl;
    return true;
  }
  if (cmd == "prefs") {
    nlohmann::json j = store_ ? store_->ToJson() : nlohmann::json::object();
    out_ << j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << std::endl;
    return true;
  }
  if (cmd == "screenshot") {
    if (!need(1)) return false;
    // Draws the scene as the last frame left it; no step runs first.
    if (!runner_.Screenshot(args[0])) return why = "could not write " + args[0], false;
    return true;
  }
  if (cmd == "set") return Set(args, why);
  if (cmd == "await") return need(4) && Await(args, why);
  if (cmd == "quit") {
    if (hooks_.quit) hooks_.quit();
    quit_ = true;
    return true;
  }
  why = "unknown command '" + cmd + "'";
  return false;
}

Node* ScriptDriver::Resolve(const std::string& target, std::string& why) {
  Scene& scene = runner_.scene();
  // A colon anywhere selects the game form, so a node with a colon in its name cannot be reached
  // by name.
  size_t colon = target.find(':');
  if (colon != std::string::npos) {
    std::string kind = target.substr(0, colon);
    int index;
    if (!ToInt(target.substr(colon + 1), index)) {
      why = "bad index in target '" + target + "'";
      return nullptr;
    }
    if (!hooks_.target) {
      why = "target '" + target + "': no " + kind + " targets in this scene";
      return nullptr;
    }
    // When the hook returns null, the reason it put in `why` is passed on as it is.
    Node* n = hooks_.target(kind, index, why);
    if (n && !Visible(n)) {
      why = "target '" + target + "' is inactive";
      return nullptr;
    }
    return n;
  }
  // "A/B/C": each part somewhere under the previous one.
  Node* cur = scene.root();
  // The first part may match the root itself, later ones only nodes below the previous match. Each
  // part settles on its first active match and never goes back: if the first A has no B, "A/B"
  // fails even when a second A has one.
  std::stringstream parts(target);
  std::string part;
  bool first = true;
  while (std::getline(parts, part, '/')) {
    Node* next = first ? FindActive(cur, part) : FindActiveBelow(cur, part);
    first = false;
    if (!next || !Visible(next)) {
      // This second lookup only chooses the wording of the error; the target has failed either
      // way.
      Node* any = scene.Find(part, true);
      why = any ? "target '" + target + "': '" + part + "' is inactive"
                : "target '" + target + "': no node named '" + part + "'";
      return nullptr;
    }
    cur = next;
  }
  return cur;
}

// "back" is the back key alone; otherwise a key name with modifiers in front
// ("shift+tab", "alt+enter"), as the window backend reports it. Escape is also
// the back key, and Backspace and Enter also reach a focused text field.
bool ScriptDriver::Key(const std::string& chord, std::string& why) {
  Input& in = Input::Get();
  if (chord == "back") {
    in.backKeyDown = true;
    runner_.Frame();
    return true;
  }
  KeyPress press;
  std::string rest = chord;
  // Strips one modifier per pass: "ctrl+shift+a" sets ctrl, then shift, and leaves "a". A plus at
  // the very end is not split off, so "shift+" falls through to the unknown key error.
  for (size_t plus; (plus = rest.find('+')) != std::string::npos && plus + 1 < rest.size(); rest = rest.substr(plus + 1)) {
    const std::string mod = rest.substr(0, plus);
    if (mod == "shift") press.shift = true;
    else if (mod == "alt") press.alt = true;
    else if (mod == "ctrl") press.ctrl = true;
    else return why = "unknown modifier '" + mod + "' (shift, alt, ctrl)", false;
  }
  static const char* named[] = {"left", "right", "up", "down", "tab", "enter", "space", "backspace", "escape", "f11"};
  const bool plain = rest.size() == 1 && ((rest[0] >= 'a' && rest[0] <= 'z') || (rest[0] >= '0' && rest[0] <= '9'));
  if (!plain && std::find(std::begin(named), std::end(named), rest) == std::end(named))
    return why = "unknown key '" + rest + "' (back, left, right, up, down, tab, enter, space, backspace, escape, f11, a-z, 0-9)", false;
  press.key = rest;
  in.keys.push_back(press);
  if (rest == "escape") in.backKeyDown = true;
  if (rest == "backspace") in.backspace = true;
  // With alt held, enter is delivered only as a key press, not as the text field's enter.
  if (rest == "enter" && !press.alt) in.enter = true;
  runner_.Frame();
  return true;
}

// The mouse over a target, no button down.
bool ScriptDriver::Hover(const std::string& target, std::string& why) {
  Node* n = Resolve(target, why);
  if (!n) return false;
  Input& in = Input::Get();
  // The node only supplies a point, its centre; nothing tells the scene which node was meant.
  in.pointer = n->CanvasRect().Center();
  in.pointerMoved = true;
  runner_.Frame();
  return true;
}

// A finger held on a target for SECONDS, then lifted where it was.
bool ScriptDriver::Hold(const std::vector<std::string>& args, std::string& why) {
  Node* n = Resolve(args[0], why);
  if (!n) return false;
  double seconds;
  // Checked before any input is written, so a bad number leaves no finger down.
  if (!ScriptLine::Seconds(args[1], seconds)) return why = "hold needs seconds from 0 to 3600", false;
  Input& in = Input::Get();
  in.pointer = n->CanvasRect().Center();
  in.pointerDown = in.pointerHeld = true;
  runner_.Frame();
  // pointerHeld stays set through the wait. With 0.5 s the finger is down for the press frame plus
  // 30 more before the release frame.
  runner_.Wait(seconds);
  in.pointerUp = true;
  in.pointerHeld = false;
  runner_.Frame();
  return true;
}

bool ScriptDriver::Click(const std::vector<std::string>& args, std::string& why) {
  Node* n = Resolve(args[0], why);
  if (!n) return false;
  Input& in = Input::Get();
  in.pointer = n->CanvasRect().Center();
  in.pointerDown = in.pointerHeld = true;
  runner_.Frame();
  // The press frame may have moved the node, so its centre is read again and the release lands on
  // it. If the press destroyed the node, the release stays at the press point.
  in.pointer = n->destroyed() ? in.pointer : n->CanvasRect().Center();
  in.pointerUp = true;
  in.pointerHeld = false;
  runner_.Frame();
  return true;
}

bool ScriptDriver::Drag(const std::vector<std::string>& args, std::string& why) {
  Node* a = Resolve(args[0], why);
  if (!a) return false;
  // Both ends are resolved before the press, so a bad second target leaves nothing held.
  Node* b = Resolve(args[1], why);
  if (!b) return false;
  // Both points are fixed here; a target that moves during the drag is not followed.
  Vec2 from = a->CanvasRect().Center(), to = b->CanvasRect().Center();
  Input& in = Input::Get();
  in.pointer = from;
  in.pointerDown = in.pointerHeld = true;
  runner_.Frame();
  constexpr int kSteps = 8;
  for (int i = 1; i <= kSteps; ++i) {
    // From x = 0 to x = 80 the pointer visits 10, 20 and so on up to 80. The float cast matters,
    // as integer division would give 0 until the last step. With press and release the drag takes
    // 10 frames.
    in.pointer = Lerp(from, to, float(i) / kSteps);
    runner_.Frame();
  }
  in.pointerUp = true;
  in.pointerHeld = false;
  runner_.Frame();
  return true;
}

bool ScriptDriver::Pointer(const std::string& cmd, const std::vector<std::string>& args,
                           std::string& why) {
  double x, y;
  if (!ToDouble(args[0], x) || !ToDouble(args[1], y))
    return why = cmd + " needs X Y in canvas units", false;
  Input& in = Input::Get();
  in.pointer = {float(x), float(y)};
  // `move` changes only the position, so a pointer held by an earlier `press` stays held until
  // `release`, and separate lines can build a drag.
  if (cmd == "press") in.pointerDown = in.pointerHeld = true;
  if (cmd == "release") {
    in.pointerUp = true;
    in.pointerHeld = false;
  }
  runner_.Frame();
  return true;
}

bool ScriptDriver::Set(const std::vector<std::string>& args, std::string& why) {
  if (args.size() != 2) return why = "set takes a name and a value", false;
  const std::string& what = args[0];
  const std::string& value = args[1];
  // Handled ahead of the on/off check because its value is a date. It runs no frame.
  if (what == "now") {
    LocalDateTime t;
    if (!Clock::ParseIso(value.c_str(), t)) return why = "set now needs YYYY-MM-DDTHH:MM:SS in the years " + std::to_string(Clock::kFirstYear) + " to " +
                   std::to_string(Clock::kLastYear), false;
    runner_.scene().clock().SetNow(t);
    return true;
  }
  bool on = value == "on";
  if (value != "on" && value != "off") return why = "set " + what + " takes on or off", false;
  if (what == "focus") {
    // The window losing or getting back the keyboard focus, as the backend reports it.
    Input& in = Input::Get();
    // The gained or lost flag is raised only on a real change, so repeating `set focus off` does
    // not report a second loss.
    if (in.windowFocused != on) (on ? in.focusGained : in.focusLost) = true;
    in.windowFocused = on;
    runner_.Frame();
    return true;
  }
  if (what == "network") {
    Platform::Get().ForceNetwork(on);
    // The game is told as well, but its answer is ignored: the platform switch alone makes the
    // command succeed.
    if (hooks_.set) hooks_.set(what, value, why);
    return true;
  }
  if (hooks_.set && hooks_.set(what, value, why)) return true;
  // Keeps the hook's own reason if it gave one.
  if (why.empty()) why = "unknown setting '" + what + "'";
  return false;
}

bool ScriptDriver::Await(const std::vector<std::string>& args, std::string& why) {
  const std::string& path = args[0];
  const std::string& op = args[1];
  static const char* ops[] = {"==", "!=", "<", "<=", ">", ">="};
  if (std::find(std::begin(ops), std::end(ops), op) == std::end(ops))
    return why = "await: unknown comparison '" + op + "' (== != < <= > >=)", false;
  // The value is JSON (true, 5, "text", null); anything else is a plain string.
  nlohmann::json want = nlohmann::json::parse(args[2], nullptr, false);
  if (want.is_discarded()) want = args[2];
  double limit;
  if (!ScriptLine::Seconds(args[3], limit)) return why = "await needs SECONDS from 0 to 3600", false;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                          std::chrono::duration<double>(limit));
  // The limit is wall time, so frames are paced even when no speed is set. At speed 1 a 10 s limit
  // covers about 600 frames; unpaced, it could race through far more game time.
  const double speed = runner_.realtime() > 0 ? runner_.realtime() : 1;
  for (;;) {
    nlohmann::json value = AtPath(State(), path);
    // Tested before the deadline, so a limit of 0 checks once without stepping a frame.
    if (Holds(value, op, want)) return true;
    // PacedFrame does not look at the quit request, so the loop has to.
    if (std::chrono::steady_clock::now() >= deadline || runner_.quitRequested()) {
      why = "await " + path + " " + op + " " + args[2] + ": timed out after " + args[3] + " s (it is " +
            value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + ")";
      return false;
    }
    runner_.PacedFrame(speed);
  }
}

nlohmann::json ScriptDriver::State() {
  nlohmann::json j = hooks_.state ? hooks_.state() : nlohmann::json::object();
  // Adding named keys to an array or a plain value would throw, so such an answer is dropped.
  if (!j.is_object()) j = nlohmann::json::object();
  Scene& s = runner_.scene();
  if (KeyboardFocus* kf = KeyboardFocus::instance) {
    Node* f = kf->focused();
    j["keyboard"] = {{"focus", f ? nlohmann::json(f->Path()) : nlohmann::json(nullptr)}, {"ring", kf->ringShown()}};
  }
  // The engine's frame and time replace any the game supplied, whereas its own panels list is
  // kept.
  j["frame"] = s.frame();
  j["time"] = s.clock().time();
  if (!j.contains("panels")) {
    nlohmann::json panels = nlohmann::json::array();
    // Panels are taken to be the root's grandchildren, listed by their own active flag.
    for (auto& ch : s.root()->children())
      for (auto& p : ch->children())
        if (p->activeSelf()) panels.push_back(p->name());
    j["panels"] = panels;
  }
  return j;
}

nlohmann::json ScriptDriver::Describe(Node* n) {
  nlohmann::json j;
  j["name"] = n->name();
  j["path"] = n->Path();
  j["active"] = n->activeInHierarchy();
  // The text may come from a child, such as a button's label, but the Selectable below must be on
  // the node itself. Null tells "has none" from empty text or false.
  if (auto* t = n->GetComponentInChildren<Text>()) j["text"] = t->PlainText();
  else j["text"] = nullptr;
  if (auto* sel = n->GetComponent<Selectable>()) j["interactable"] = sel->IsInteractable();
  else j["interactable"] = nullptr;
  Rect r = n->CanvasRect();
  // The centre, the same point `click` aims at, so it can be passed to `press`.
  j["position"] = {r.Center().x, r.Center().y};
  j["size"] = {r.w, r.h};
  nlohmann::json kids = nlohmann::json::array();
  for (auto& ch : n->children())
    if (ch->activeSelf()) kids.push_back(ch->name());
  j["children"] = kids;
  return j;
}

}  // namespace qe
