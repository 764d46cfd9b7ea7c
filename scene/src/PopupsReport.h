#pragma once
// The driver's report of the visible popups: class name, title, texts and
// button labels of each.
#include <nlohmann/json.hpp>

namespace popups {
nlohmann::json VisiblePopups();
}
