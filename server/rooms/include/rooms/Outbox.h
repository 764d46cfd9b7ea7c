#pragma once
// Where the room rules put their frames: the network layer delivers them to a
// connection, tests record them.
#include <cstdint>
#include <string>

#include "rooms/Protocol.h"

namespace rooms {

using ConnId = uint64_t;

class Outbox {
 public:
  virtual ~Outbox() = default;
  // Queues a frame for one connection. `tickMs` is the scheduled tick of a
  // patch (for the tick-to-send figures), 0 for frames sent at once.
  virtual void Send(ConnId conn, Frame frame, int64_t tickMs = 0) = 0;
  // Closes a connection with a WebSocket close code and reason.
  virtual void Close(ConnId conn, int code, const std::string& reason) = 0;
  // One line for the server log: a refused message and why.
  virtual void Log(const std::string& line) = 0;
};

// WebSocket close codes of the room protocol.
enum CloseCode : int {
  kCloseTooBig = 1009,
  kCloseBadToken = 4001,
  kCloseVersion = 4002,
  kClosePolicy = 4008,
  kCloseSlow = 4009,
  kCloseShutdown = 4010,
  kCloseTryLater = 1013,  // the token could not be checked (the database busy or down): not a bad token
};

}  // namespace rooms
