// Stands in front of the system's <nlohmann/json.hpp> for every target that links
// nlohmann_json::nlohmann_json (see CMakeLists.txt beside this folder): the same
// header, plus a declaration that nlohmann::json's member functions are compiled
// once, in JsonInstances.cpp, instead of again in every file that uses them.
#ifndef QUIBBLY_NLOHMANN_JSON_HPP
#define QUIBBLY_NLOHMANN_JSON_HPP

#include_next <nlohmann/json.hpp>

extern template class nlohmann::basic_json<>;

#endif
