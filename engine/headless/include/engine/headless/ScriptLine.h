#pragma once
// One line of a driver script split into its command and arguments, and the
// readers of the arguments' numbers. Kept apart from the driver, with no scene and
// no game, so that it can be tested and fuzzed on its own.
#include <string>
#include <vector>

namespace qe {

struct ScriptLine {
  std::string command;            // empty for a blank line or a comment ("# ...")
  std::vector<std::string> args;  // the words after the command
  std::string rest;               // the text after the command and one blank (`type`)

  // The longest a script may wait or run frames for at once: an hour.
  static constexpr double kMaxSeconds = 3600;
  static constexpr int kMaxFrames = 60 * 3600;

  static ScriptLine Split(const std::string& line);
  // A finite decimal number, the whole text.
  static bool Number(const std::string& text, double& value);
  // A decimal integer that fits an int, the whole text.
  static bool Integer(const std::string& text, int& value);
  // Seconds from 0 to kMaxSeconds.
  static bool Seconds(const std::string& text, double& value);
  // A frame count from 0 to kMaxFrames.
  static bool FrameCount(const std::string& text, int& value);
};

}  // namespace qe
