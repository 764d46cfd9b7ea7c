#pragma once
// Values going into and rows coming out of SQL, the same for both engines.
// PostgreSQL hands every value back as text; the accessors convert.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace qs {

using DbValue = std::variant<std::monostate, int64_t, double, std::string>;
using DbParams = std::vector<DbValue>;

class DbRow {
 public:
  explicit DbRow(std::vector<DbValue> cells) : cells_(std::move(cells)) {}

  size_t size() const { return cells_.size(); }
  bool isNull(size_t i) const { return std::holds_alternative<std::monostate>(cells_.at(i)); }
  int64_t i64(size_t i) const;
  std::string str(size_t i) const;
  bool boolean(size_t i) const;  // 0/1 from SQLite, "t"/"f" from PostgreSQL

 private:
  std::vector<DbValue> cells_;
};

using DbRows = std::vector<DbRow>;

}  // namespace qs
