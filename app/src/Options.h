#pragma once
// The command line of the quibbly program.
#include <optional>
#include <string>

struct Options {
  bool help = false;
  bool version = false;
  bool headless = false;
  std::string script;   // file, or "-" for standard input
  std::string dataDir;
  std::optional<unsigned long long> seed;
  std::string now;      // YYYY-MM-DDTHH:MM:SS, local time at start
  std::string prefs;    // JSON file of stored settings to start from
  int width = 0, height = 0;
  bool software = false;
  int maxFrames = 0;
  int preview = 0;  // > 0: show this level file laid out for authors
  std::string server;     // base URL of every online service, over the configuration
  bool offline = false;   // no online services at all
  double realtime = 0;    // headless: > 0 paces frames at this many times the wall clock

  // Parses argv; on a bad argument returns false with a message.
  bool Parse(int argc, char** argv, std::string& error);
  static const char* Usage();
};
