#pragma once
// The stored settings this layer reads and writes, through the progress store's
// settings store; without one (tests of a lone controller) reads give defaults
// and writes are dropped.
#include <string>

namespace prefs {

bool Has(const char* key);
std::string Get(const char* key, const std::string& def = {});
int GetInt(const char* key, int def = 0);
void Set(const char* key, const std::string& value);
void SetInt(const char* key, int value);
void Delete(const char* key);
void Save();

}  // namespace prefs
