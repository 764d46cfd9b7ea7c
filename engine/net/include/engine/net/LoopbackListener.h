#pragma once
// A one-purpose HTTP listener on 127.0.0.1 for a native app's login redirect:
// it takes GET requests on a free port, answers each with a fixed page, and
// hands the request target (path and query) to `onRequest` through the poster.
// Only loopback peers can reach it. Stopping it (or destroying it) closes the
// port; nothing is delivered afterwards.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/net/Net.h"

namespace qe::net {

class LoopbackListener {
 public:
  using OnRequest = std::function<void(const std::string& target)>;

  LoopbackListener(Poster poster, std::string answerHtml, OnRequest onRequest);
  ~LoopbackListener();
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;

  // Opens the port; 0 when it could not be opened.
  uint16_t Start();
  void Stop();
  uint16_t port() const { return port_; }

 private:
  struct State;
  std::shared_ptr<State> state_;
  uint16_t port_ = 0;
};

}  // namespace qe::net
