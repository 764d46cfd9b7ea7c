#pragma once
// Method + path routing. Patterns are absolute paths whose segments are either
// literal or "{name}", which matches one non-empty segment and is handed to the
// handler by name. Header-only and free of I/O, so the fuzz targets link it.
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace qs {

using RouteParams = std::map<std::string, std::string, std::less<>>;

template <class Handler>
class Router {
 public:
  struct Match {
    const Handler* handler = nullptr;
    std::string pattern;  // the route's name in metrics and logs
    RouteParams params;
  };
  enum class Outcome { Found, NotFound, MethodNotAllowed };

  void add(std::string method, std::string pattern, Handler handler) {
    std::vector<std::string> segments;
    for (std::string_view s : split(pattern)) segments.emplace_back(s);
    routes_.push_back({std::move(method), std::move(segments), std::move(pattern), std::move(handler)});
  }

  // `path` is the request target without its query string.
  Outcome find(std::string_view method, std::string_view path, Match& out) const {
    if (path.empty() || path.front() != '/') return Outcome::NotFound;
    const std::vector<std::string_view> segments = split(path);
    bool pathKnown = false;
    for (const Route& route : routes_) {
      RouteParams params;
      if (!matches(route.segments, segments, params)) continue;
      pathKnown = true;
      if (route.method != method) continue;
      out.handler = &route.handler;
      out.pattern = route.pattern;
      out.params = std::move(params);
      return Outcome::Found;
    }
    return pathKnown ? Outcome::MethodNotAllowed : Outcome::NotFound;
  }

 private:
  struct Route {
    std::string method;
    std::vector<std::string> segments;
    std::string pattern;
    Handler handler;
  };

  static std::vector<std::string_view> split(std::string_view path) {
    std::vector<std::string_view> out;
    size_t start = 1;
    while (start <= path.size()) {
      size_t end = path.find('/', start);
      if (end == std::string_view::npos) end = path.size();
      out.push_back(path.substr(start, end - start));
      start = end + 1;
    }
    return out;
  }

  static bool matches(const std::vector<std::string>& pattern, const std::vector<std::string_view>& path,
                      RouteParams& params) {
    if (pattern.size() != path.size()) return false;
    for (size_t i = 0; i < pattern.size(); ++i) {
      std::string_view p = pattern[i];
      if (p.size() > 2 && p.front() == '{' && p.back() == '}') {
        if (path[i].empty()) return false;
        params.emplace(std::string(p.substr(1, p.size() - 2)), std::string(path[i]));
      } else if (p != path[i]) {
        return false;
      }
    }
    return true;
  }

  std::vector<Route> routes_;
};

}  // namespace qs
