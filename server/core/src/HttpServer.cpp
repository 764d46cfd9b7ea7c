/*
 * Gives each worker a thread, an io_context and a listening socket of its own on one shared port,
 * so a connection stays on the worker that accepted it and its handlers run one at a time. The
 * calls go listen, run, drain, join: run accepts on the sockets that listen opened, and drain
 * stops the contexts so that join can return.
 */
#include "server/HttpServer.h"

#include "server/HttpConnection.h"
#include "server/ServerContext.h"

#include <boost/asio/post.hpp>

#include <sys/socket.h>

namespace qs {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

HttpServer::HttpServer(ServerContext& ctx) : ctx_(ctx) {
  for (int i = 0; i < ctx.options.threads; ++i) workers_.push_back(std::make_unique<Worker>());
}

HttpServer::~HttpServer() {
  for (auto& w : workers_) w->io.stop();
  join();
}

uint16_t HttpServer::listen() {
  const tcp::endpoint wanted(asio::ip::make_address(ctx_.options.listen.host), ctx_.options.listen.port);
  uint16_t port = wanted.port();
  for (auto& w : workers_) {
    auto acceptor = std::make_unique<tcp::acceptor>(w->io);
    // With port 0 the system picks a port at the first bind; it is read back below and used for
    // the remaining workers. SO_REUSEPORT lets them share it and has to be set before bind.
    const tcp::endpoint at(wanted.address(), port);
    acceptor->open(at.protocol());
    acceptor->set_option(asio::socket_base::reuse_address(true));
    int one = 1;
    ::setsockopt(acceptor->native_handle(), SOL_SOCKET, SO_REUSEPORT, &one, sizeof one);
    acceptor->bind(at);
    acceptor->listen(asio::socket_base::max_listen_connections);
    port = acceptor->local_endpoint().port();
    w->acceptor = std::move(acceptor);
  }
  return port;
}

void HttpServer::accept(Worker& w) {
  w.acceptor->async_accept([this, &w](boost::system::error_code ec, tcp::socket socket) {
    if (draining_) return;
    if (!ec) {
      socket.set_option(tcp::no_delay(true), ec);
      auto connection = std::make_shared<HttpConnection>(std::move(socket), ctx_, *this);
      // Dropping expired entries at each accept keeps the list from growing with every client ever
      // served.
      std::erase_if(w.connections, [](const auto& weak) { return weak.expired(); });
      w.connections.push_back(connection);
      connection->start();
    }
    accept(w);
  });
}

void HttpServer::run() {
  for (auto& w : workers_) {
    accept(*w);
    Worker* worker = w.get();
    w->thread = std::thread([worker] {
      // Without the guard run() would return as soon as the context had no work left, for example
      // once the acceptor is closed.
      auto guard = asio::make_work_guard(worker->io);
      worker->io.run();
    });
  }
}

void HttpServer::drain(std::chrono::milliseconds grace) {
  draining_ = true;
  for (auto& w : workers_) {
    Worker* worker = w.get();
    // Once run has started the threads, the acceptor and the connection list belong to the worker,
    // so the closing is posted there. Busy connections have until the deadline; after that the
    // contexts stop regardless.
    asio::post(worker->io, [worker] {
      boost::system::error_code ec;
      worker->acceptor->close(ec);
      for (auto& weak : worker->connections)
        if (auto c = weak.lock()) c->closeIfIdle();
    });
  }
  const auto deadline = std::chrono::steady_clock::now() + grace;
  while (ctx_.metrics.openConnections() > 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  stopped_ = true;
  for (auto& w : workers_) w->io.stop();
}

void HttpServer::join() {
  for (auto& w : workers_)
    if (w->thread.joinable()) w->thread.join();
}

std::vector<asio::io_context*> HttpServer::contexts() {
  std::vector<asio::io_context*> out;
  for (auto& w : workers_) out.push_back(&w->io);
  return out;
}

}  // namespace qs
