/*
 * Turns the command line into the fields of Options and supplies the usage text. Parse walks the
 * arguments once from left to right, so a repeated option overwrites its earlier value, and it
 * stops at the first bad one with a message in `error`. Fields set before that point keep their
 * new values, so the result is usable only after true.
 */
#include "Options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
bool ParseSize(const char* s, int& w, int& h) {
  // Both sides must lie in 200 to 8000: 720x1280 passes, 100x1280 does not.
  return std::sscanf(s, "%dx%d", &w, &h) == 2 && w >= 200 && h >= 200 && w <= 8000 && h <= 8000;
}
}  // namespace

const char* Options::Usage() {
  return "usage: quibbly [options]\n"
         "  --help                 show this help\n"
         "  --version              print the version\n"
         "  --headless             run without a window (fixed 1/60 s frames)\n"
         "  --script FILE|-        run driver commands from FILE or standard input (headless)\n"
         "  --data-dir DIR         keep settings and reports in DIR\n"
         "  --seed N               seed the random source\n"
         "  --now YYYY-MM-DDTHH:MM:SS  local date and time at start\n"
         "  --prefs FILE           JSON object of stored settings to start from\n"
         "  --window WxH           window (or headless canvas) size in pixels\n"
         "  --software             use the software renderer\n"
         "  --frames N             quit after N frames\n"
         "  --preview N            show level file N laid out (with --headless --script, screenshot it)\n"
         "  --server URL           the online services' address (http://HOST:PORT), over the configuration\n"
         "  --offline              no online services: progress and coins stay on this device\n"
         "  --realtime[=SPEED]     headless: pace frames to the wall clock (SPEED times as fast, default 1)\n";
}

bool Options::Parse(int argc, char** argv, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the next argument as the option's value by moving `i` on, so the loop does not see it
    // as an option. It is taken whatever it looks like: in "--script --headless" the script is
    // named "--headless". At the end of the line it fills `error` and returns null.
    auto value = [&](const char* what) -> const char* {
      if (i + 1 >= argc) {
        error = a + " needs " + what;
        return nullptr;
      }
      return argv[++i];
    };
    const char* v = nullptr;
    if (a == "--help" || a == "-h") help = true;
    else if (a == "--version") version = true;
    else if (a == "--headless") headless = true;
    else if (a == "--software") software = true;
    else if (a == "--script") { if (!(v = value("a file or -"))) return false; script = v; }
    else if (a == "--data-dir") { if (!(v = value("a folder"))) return false; dataDir = v; }
    else if (a == "--prefs") { if (!(v = value("a JSON file"))) return false; prefs = v; }
    else if (a == "--now") { if (!(v = value("YYYY-MM-DDTHH:MM:SS"))) return false; now = v; }
    else if (a == "--seed") {
      if (!(v = value("a number"))) return false;
      char* end = nullptr;
      seed = std::strtoull(v, &end, 10);
      // strtoull stops at the first character it cannot use, so "12x" leaves `end` on the x and is
      // refused. The comma expression sets the message and then returns false.
      if (!end || *end) return error = "--seed needs a whole number", false;
    } else if (a == "--window") {
      if (!(v = value("WxH"))) return false;
      if (!ParseSize(v, width, height)) return error = "--window needs WxH, e.g. 720x1280", false;
    } else if (a == "--preview") {
      if (!(v = value("a level number"))) return false;
      preview = std::atoi(v);
      // atoi gives 0 for text that is no number, so this check refuses that as well.
      if (preview < 1) return error = "--preview needs a level number from 1", false;
    } else if (a == "--server") {
      if (!(v = value("a URL"))) return false;
      server = v;
      if (server.rfind("http://", 0) != 0) return error = "--server needs an http:// address", false;
    } else if (a == "--offline") {
      offline = true;
    } else if (a == "--realtime" || a.rfind("--realtime=", 0) == 0) {
      realtime = 1;
      // "--realtime" alone is 10 characters long and keeps speed 1. Anything longer has its "=" at
      // index 10 and the speed from index 11, so "--realtime=2.5" parses "2.5". An empty speed
      // parses as 0 and is refused below.
      if (a.size() > 10) {
        char* end = nullptr;
        realtime = std::strtod(a.c_str() + 11, &end);
        // Written as a negated range so that NaN, which strtod accepts, fails too.
        if (!end || *end || !(realtime > 0 && realtime <= 1000))
          return error = "--realtime=SPEED needs a speed above 0 (up to 1000)", false;
      }
    } else if (a == "--frames") {
      if (!(v = value("a count"))) return false;
      maxFrames = std::atoi(v);
    } else {
      error = "unknown option " + a;
      return false;
    }
  }
  // Done after the loop, so the order of the options on the line does not matter.
  if (!script.empty() && !headless) headless = true;  // scripts drive the headless game
  return true;
}
