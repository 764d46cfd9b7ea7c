/*
 * Forwards simple preference reads and writes to the store held by Global. While there is no
 * store, reads return the caller's default, Has returns false, and writes, deletes and saves do
 * nothing.
 */
#include "Prefs.h"

#include "engine/SettingsStore.h"
#include "progress/Global.h"

namespace prefs {

bool Has(const char* key) { return Global::Store() && Global::Store()->HasKey(key); }
std::string Get(const char* key, const std::string& def) { return Global::Store() ? Global::Store()->GetString(key, def) : def; }
int GetInt(const char* key, int def) { return Global::Store() ? Global::Store()->GetInt(key, def) : def; }
void Set(const char* key, const std::string& value) {
  if (Global::Store()) Global::Store()->SetString(key, value);
}
void SetInt(const char* key, int value) {
  if (Global::Store()) Global::Store()->SetInt(key, value);
}
void Delete(const char* key) {
  if (Global::Store()) Global::Store()->DeleteKey(key);
}
// Set, SetInt and Delete do not call this themselves.
void Save() {
  if (Global::Store()) Global::Store()->Save();
}

}  // namespace prefs
