/*
 * Holds the replaceable popup functions with harmless defaults: two log a warning and drop their
 * actions, and the third does nothing. Callers can thus call them without a check before real
 * popups are installed.
 */
#include "shell/Popups.h"

#include "engine/Log.h"

namespace Popups {

decltype(YesNo) YesNo = [](const std::string& title, const std::string& message, Action, Action, int,
                           const std::string&, bool, bool) {
  qe::LogWarning("no yes/no popup in the scene for: " + title + " / " + message);
};

decltype(WithImage) WithImage = [](const std::string& title, const std::string& top, const std::string&,
                                   const std::string&, const std::string&, Action, int, const std::string&,
                                   bool) { qe::LogWarning("no picture popup in the scene for: " + title + top); };

decltype(EmojiRain) EmojiRain = [] {};

}  // namespace Popups
