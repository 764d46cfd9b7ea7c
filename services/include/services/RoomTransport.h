#pragma once
// The connection under the room client: one WebSocket to the room service.
// Implementations deliver every event on the main thread (the WebSocket of the
// network library posts them to the scene; tests run them in-process).
#include <functional>
#include <string>

class RoomTransport {
 public:
  struct Events {
    std::function<void()> onOpen;
    std::function<void(const std::string& text)> onMessage;
    // Also when the connection could not be opened (code 0).
    std::function<void(int code, const std::string& reason)> onClose;
  };
  virtual ~RoomTransport() = default;
  virtual void Open(const std::string& url, Events events) = 0;
  virtual void Send(const std::string& text) = 0;
  // Closes without an onClose call.
  virtual void Close() = 0;
};
