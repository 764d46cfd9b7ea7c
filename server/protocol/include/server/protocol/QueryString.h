#pragma once
// Splits a request target into its path and decoded query parameters. A bad
// percent escape, or a path, name or value that does not decode to UTF-8,
// makes the target invalid (every route refuses it with 400), so no route
// hands such bytes to the database or quotes them in an answer.
#include <map>
#include <string>
#include <string_view>

namespace qs {

using QueryParams = std::map<std::string, std::string, std::less<>>;

struct RequestTarget {
  std::string path;
  QueryParams query;  // the first value of each name
  bool valid = true;  // false for bad percent escapes and text that is not UTF-8
};

RequestTarget parseTarget(std::string_view target);

}  // namespace qs
