#pragma once
// One bound parameter or one column of a row: the same four kinds the embedded store keeps.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace pgsql {

using Value = std::variant<std::nullptr_t, std::int64_t, double, std::string>;
using Row = std::vector<Value>;

}  // namespace pgsql
