#pragma once
// The game backend's client: sign-in with the social network's token, the
// merge of the stored progress with the backend's records, and the coin
// balance, which the backend owns for a signed-in player.
//
// Coins move as typed operations {opId, reason, amount}: each is queued in the
// stored settings first and removed only when the backend has confirmed it, so
// coins earned offline or while a request fails are sent later (at the latest
// at the next sign-in) and a retried operation is never paid twice. Every
// wallet answer carries a version; an answer older than one already applied is
// ignored, so a late answer never shows a stale balance. A player with no
// social login has no backend account: coins and progress stay local.
//
// Every request answers on the main thread (through the poster given to
// Configure); nothing here blocks, and a backend that is down only makes the
// game play offline.
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/net/Http.h"
#include "services/BackendAnswers.h"
#include "services/BackendPendingOps.h"

class BackendManager {
 public:
  struct GameDataRecord {
    std::vector<int> levels;
  };
  struct StageDataRecord {
    std::vector<bool> stages;
  };

  static BackendManager* instance;
  static BackendManager& Get();  // the instance, made on first use
  static BackendManager& GetInstance() { return Get(); }
  // The title the backend knows this game by (a setting), sent with each sign-in.
  static std::string BackendTitleId;
  // The player's backend account, from the last successful sign-in.
  static std::string BackendId;

  struct Hooks {
    // Leaves the start scene for the game scene; does nothing once the game
    // scene is loaded.
    std::function<void()> connectingDone;
    // Refreshes the coin header, when there is one.
    std::function<void()> updateCoins;
    // Seconds on a steady clock (the scene's real time); default: the system's.
    std::function<double()> now;
  };
  Hooks hooks;

  // Where the backend is ("" keeps everything local), the title id, and how
  // answers reach the main thread. Loads the waiting operations from the store.
  void Configure(std::string baseUrl, std::string titleId, qe::net::Poster poster);
  // The logged-in social user's access token; empty for none (a guest).
  void SetSocialToken(std::string token) { socialToken_ = std::move(token); }
  const std::string& socialToken() const { return socialToken_; }
  const std::string& baseUrl() const { return baseUrl_; }
  // The backend session of a signed-in player (also good for the room service).
  const std::string& sessionToken() const { return session_; }

  void LoginWithSocial(const std::string& accessToken);
  void GetUserData();
  void GetUserInventory();
  // Coins already added to (taken from) Global::coins by the caller, with the
  // reason the backend checks the amount against ("level", "wheel", "gift",
  // "video", "hint", "solve", …).
  void AddCoins(int coins, const std::string& reason, nlohmann::json context = nlohmann::json::object());
  void RemoveCoins(int coins, const std::string& reason);
  void SetUserData();
  void SetStageData();
  void RemoveUserData();
  void ConnectingDone();
  // Ends the backend session (a logout): later writes are local only and the
  // waiting operations, which belong to that account, are dropped.
  void SignOut();
  // Each frame: retries the sign-in, the coin sync, waiting operations and
  // unsent records when their pause is over and the network is back.
  void Update();

  // A balance the server sent on its own (it paid a match): applied like an
  // answer, by its walletVersion.
  void ServerBalance(const nlohmann::json& wallet);

  bool isLoggedIn() const { return signedIn_; }
  size_t pendingOps() const { return pending_.size(); }
  // For the script driver's `state`.
  nlohmann::json Report() const;
  // Forgets everything (tests).
  void Reset();

  static constexpr double kRetryPause = 15;   // seconds before a failed send is tried again
  static constexpr double kLoginPause = 30;   // seconds between sign-in attempts
  // The server pays a match itself, a moment after the game has shown it; a
  // refused "match" credit asks for the balance again after this pause too.
  static constexpr double kMatchSettlePause = 3;
  // The start scene waits no longer than this for the sign-in and coin sync;
  // what has not answered by then carries on while the game plays.
  static constexpr double kStartLimit = 16;

 private:
  using Done = std::function<void(const qe::net::HttpResponse&, const nlohmann::json&)>;
  void Send(const std::string& method, const std::string& path, const nlohmann::json& body,
            std::vector<double> retries, Done done);
  bool Reachable() const;
  bool AccountExpected() const { return signedIn_ || !socialToken_.empty(); }
  double Now() const;
  void OnSignedIn(const BackendAnswers::SignIn& answer);
  void OnUserData(const nlohmann::json& answer);
  void OnInventory(const BackendAnswers::Balance& inventory);
  void Reconcile(int localBalance);
  void RefreshBalance();
  void Flush();
  void OnOpAnswer(const PendingCoinOp& op, const qe::net::HttpResponse& r, const nlohmann::json& j);
  void ApplyBalance(const BackendAnswers::Balance& answer);
  void Enqueue(PendingCoinOp op);
  void SavePending();
  void WriteRecords(const std::string& what, nlohmann::json data, nlohmann::json remove);
  void Unauthorized();

  std::string baseUrl_, socialToken_, session_;
  qe::net::Poster poster_;
  BackendPendingOps pending_;
  bool configured_ = false;
  bool loopback_ = false;  // the server is on this machine
  bool signedIn_ = false, signingIn_ = false;
  bool coinsSynced_ = false, syncing_ = false;
  bool opInFlight_ = false;
  bool connectingDone_ = false;
  long long walletVersion_ = -1, serverBalance_ = 0;  // the newest balance applied
  double nextLoginAt_ = 0, nextSyncAt_ = 0, nextFlushAt_ = 0, nextWriteAt_ = 0;
  double refreshAt_ = -1;  // a balance to ask for again then; -1: none
  bool levelsDirty_ = false, stagesDirty_ = false;
  bool mergePending_ = false;  // the records are not merged yet this session
  double nextMergeAt_ = 0;
  int session_epoch_ = 0;  // answers of an ended session are ignored
};
