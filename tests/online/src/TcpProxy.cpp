/*
 * Forwards TCP connections from a loopback port of its own to an upstream port, and lets a test
 * stall, swallow or reset them one by one. One thread in run() polls, accepts and copies, while
 * the test thread changes modes through set() and reset(). Both sides share pairs_ under mutex_,
 * and a byte in the wake_ pipe makes the poll return so that a change takes effect at once.
 */
#include "online/TcpProxy.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace qtest {

namespace {

sockaddr_in Loopback(uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

}  // namespace

TcpProxy::TcpProxy(uint16_t upstreamPort) : upstream_(upstreamPort) {
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a = Loopback(0);
  if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listener_, 64) != 0)
    throw std::runtime_error("proxy: cannot listen");
  // Bound to port 0, the listener learns its real port from getsockname.
  socklen_t len = sizeof a;
  getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
  port_ = ntohs(a.sin_port);
  // Non-blocking, so the drain loop in run() ends when the pipe is empty and a full pipe cannot
  // block a test.
  if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("proxy: no pipe");
  // Started last, because run() uses the listener and the pipe straight away.
  thread_ = std::thread([this] { run(); });
}

TcpProxy::~TcpProxy() {
  stop_ = true;
  (void)!write(wake_[1], "x", 1);
  // The descriptors may be closed only after the join, as run() polls them until then. It also
  // makes the unlocked loop over pairs_ valid.
  thread_.join();
  for (Pair& p : pairs_) close(p, false);
  ::close(listener_);
  ::close(wake_[0]);
  ::close(wake_[1]);
}

size_t TcpProxy::connections() const {
  std::lock_guard lock(mutex_);
  // Closed pairs stay in the list and are counted, so an index given to set() or reset() keeps its
  // meaning.
  return pairs_.size();
}

void TcpProxy::set(size_t connection, Mode mode) {
  {
    std::lock_guard lock(mutex_);
    pairs_.at(connection).mode = mode;
  }
  (void)!write(wake_[1], "x", 1);
}

void TcpProxy::reset(size_t connection) {
  {
    std::lock_guard lock(mutex_);
    close(pairs_.at(connection), true);
  }
  (void)!write(wake_[1], "x", 1);
}

void TcpProxy::close(Pair& p, bool reset) {
  // A second close could hit an unrelated descriptor that has since been given the same number.
  if (p.closed) return;
  p.closed = true;
  for (int fd : {p.client, p.server}) {
    if (fd < 0) continue;
    if (reset) {
      linger l{1, 0};  // close with RST instead of FIN
      setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    }
    ::close(fd);
  }
}

void TcpProxy::accept() {
  const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
  if (client < 0) return;
  const int server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a = Loopback(upstream_);
  Pair p;
  p.client = client;
  p.server = server;
  // If the upstream refuses, the client is reset, yet the pair is still stored and takes up an
  // index.
  if (server < 0 || connect(server, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) close(p, true);
  std::lock_guard lock(mutex_);
  pairs_.push_back(p);
}

// Moves what `from` has to `to` (or drops it); false once `from` is done.
bool TcpProxy::pump(int from, int to, bool drop) {
  char buf[16384];
  const ssize_t n = recv(from, buf, sizeof buf, MSG_DONTWAIT);
  if (n == 0) return false;
  // These errors mean there is nothing to read right now, so the pair stays open.
  if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
  // The bytes have already been taken from the socket, so the sender sees them accepted and gets
  // no error.
  if (drop) return true;
  // send may take just part of the data, so the rest is offered again.
  for (ssize_t sent = 0; sent < n;) {
    const ssize_t w = send(to, buf + sent, size_t(n - sent), MSG_NOSIGNAL);
    if (w < 0) return false;
    sent += w;
  }
  return true;
}

void TcpProxy::run() {
  while (!stop_) {
    std::vector<pollfd> fds = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    std::vector<std::pair<size_t, bool>> owners;  // pair index, is the client side
    {
      std::lock_guard lock(mutex_);
      for (size_t i = 0; i < pairs_.size(); ++i) {
        const Pair& p = pairs_[i];
        // A paused pair is not read at all: its data waits in the kernel buffers and the sender
        // stalls once they are full.
        if (p.closed || p.mode == Mode::Pause) continue;
        fds.push_back({p.client, POLLIN, 0});
        owners.emplace_back(i, true);
        fds.push_back({p.server, POLLIN, 0});
        owners.emplace_back(i, false);
      }
    }
    if (poll(fds.data(), fds.size(), 200) <= 0) continue;
    if (fds[1].revents) {
      char drain[64];
      while (read(wake_[0], drain, sizeof drain) > 0) {
      }
    }
    if (fds[0].revents & POLLIN) accept();
    std::lock_guard lock(mutex_);
    for (size_t k = 0; k < owners.size(); ++k) {
      // owners[k] belongs to fds[k + 2], after the listener and the pipe. Hang-ups and errors show
      // up here too, and pump() turns them into a close.
      if (!fds[k + 2].revents) continue;
      Pair& p = pairs_[owners[k].first];
      // Checked again because the lock was free during the poll, and because the pair's other side
      // may have closed it earlier in this loop.
      if (p.closed || p.mode == Mode::Pause) continue;
      const bool fromClient = owners[k].second;
      const bool ok = pump(fromClient ? p.client : p.server, fromClient ? p.server : p.client,
                           p.mode == Mode::Blackhole);
      if (!ok) close(p, false);
    }
  }
}

}  // namespace qtest
