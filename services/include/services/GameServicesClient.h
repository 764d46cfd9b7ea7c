#pragma once
// The game services' client: the local user's sign-in, own scores and ranks,
// board listings for the leaderboard screen, achievements and their progress,
// over quibbly-server's /gs/v1. A social player signs in with the backend
// session, a guest with the device identity; a social player who played as a
// guest on this device takes the guest's records along at sign-in.
//
// Every answer reaches its callback on the main thread through the poster;
// without a server, or offline, calls answer failure at once.
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/net/Http.h"
#include "services/GameServicesAnswers.h"

class GameServicesClient {
 public:
  using Score = GameServicesAnswers::Score;
  using Achievement = GameServicesAnswers::Achievement;

  static GameServicesClient& Get();

  // Where the server is ("" : never signs in), the backend title, and how
  // answers reach the main thread.
  void Configure(std::string baseUrl, std::string titleId, qe::net::Poster poster);
  // Turns the client on (the debug log writes every call and answer).
  void Activate(bool debugLog);
  bool IsActive() const { return active_; }

  bool IsSignedIn() const { return signedIn_; }
  bool IsSigningIn() const { return signingIn_; }
  const std::string& userId() const { return userId_; }
  // Whether the sign-in was made with the backend session now held (false
  // after a guest has logged in to the social network since).
  bool SignedInAs(const std::string& backendSession) const { return signedIn_ && backendSession_ == backendSession; }
  bool Reachable() const;

  void SignIn(std::function<void(bool ok)> done);
  // The local user's score on the board. A board without the user's record
  // loads as score 0, rank 0.
  void LoadScores(const std::string& board, std::function<void(bool ok, Score)> done);
  void LoadAchievements(std::function<void(bool ok, std::vector<Achievement>)> done);
  void ReportScore(long long value, const std::string& board, std::function<void(bool ok)> done);
  void ReportProgress(const std::string& id, double percent, std::function<void(bool ok)> done);
  // A page of the board for the leaderboard screen: view "top", "around" or
  // "friends" → {entries:[{rank, playerId, name, avatar, socialId?, score, me}], me, total},
  // every member of its kind (GameServicesAnswers::ReadBoardPage), at most `limit` rows.
  void LoadBoard(const std::string& board, const std::string& view, int limit,
                 std::function<void(bool ok, nlohmann::json)> done);

  const std::string& baseUrl() const { return baseUrl_; }
  // Forgets the sign-in (tests).
  void Reset();

 private:
  using Done = std::function<void(const qe::net::HttpResponse&, const nlohmann::json&)>;
  void Send(const std::string& method, const std::string& path, const nlohmann::json& body, Done done);
  void GuestSession(std::function<void(std::string token)> done);
  void Log(const std::string& line) const;

  std::string baseUrl_, titleId_;
  qe::net::Poster poster_;
  bool loopback_ = false;
  bool active_ = false, debugLog_ = false;
  bool signedIn_ = false, signingIn_ = false;
  std::string session_, backendSession_, guestSession_, userId_;
  int epoch_ = 0;  // answers of an ended sign-in are ignored
};
