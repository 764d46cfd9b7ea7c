#pragma once
// Splits a request target into its path and decoded query parameters.
#include <map>
#include <string>
#include <string_view>

namespace qs {

struct RequestTarget {
  std::string path;
  std::map<std::string, std::string, std::less<>> query;  // the first value of each name
  bool valid = true;  // false for bad percent escapes
};

RequestTarget parseTarget(std::string_view target);

}  // namespace qs
