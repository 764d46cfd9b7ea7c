#pragma once
// The game backend's client. Until a player signs in every write is a no-op:
// single-player progress lives in the stored settings alone.
class BackendManager {
 public:
  static BackendManager* instance;
  static BackendManager& Get();  // the instance, made on first use

  bool isLoggedIn() const { return loggedIn_; }
  // Sends the level counters ("Levels") and stage flags ("Stages").
  void SetUserData();
  // Virtual currency "CN"; the answer overwrites the local balance when signed in.
  void AddCoins(int amount);
  void RemoveCoins(int amount);

 private:
  bool loggedIn_ = false;
};
