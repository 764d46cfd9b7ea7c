#include "online/PostgresProcess.h"

#include "online/ChildProcess.h"

#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace qtest {

namespace fs = std::filesystem;

// Runs a private PostgreSQL server in a temporary directory, reachable only through a Unix socket
// there. The constructor creates the cluster with initdb and starts it; stop and start can then be
// used in turn on the same data, with running_ making repeated calls harmless. createDatabase
// returns the connection URL that a client needs. Setup failures are thrown with the text of both
// logs.
std::string PostgresProcess::bin(const std::string& tool) {
  for (const char* version : {"15", "16", "17", "14", "13"}) {
    const std::string path = std::string("/usr/lib/postgresql/") + version + "/bin/" + tool;
    if (fs::exists(path)) return path;
  }
  return tool;
}

// bin falls back to the bare tool name, which exists looks up in the working directory and not on
// the PATH.
bool PostgresProcess::installed() { return fs::exists(bin("initdb")) && fs::exists(bin("pg_ctl")); }

// initdb and pg_ctl refuse to run as root, so under root the command is handed to the postgres
// user; otherwise it is returned unchanged.
std::vector<std::string> PostgresProcess::asOwner(std::vector<std::string> argv) const {
  if (geteuid() != 0) return argv;
  argv.insert(argv.begin(), {"runuser", "-u", "postgres", "--"});
  return argv;
}

PostgresProcess::PostgresProcess(bool fsync) : dir_("quibbly-pg"), fsync_(fsync) {
  if (!installed()) throw std::runtime_error("PostgreSQL server binaries are not installed");
  if (geteuid() == 0) {
    const passwd* pw = getpwnam("postgres");
    if (!pw) throw std::runtime_error("no postgres user to run PostgreSQL as");
    // The postgres user must own the directory to create the cluster, the logs and the socket in
    // it.
    if (chown(dir_.path().c_str(), pw->pw_uid, pw->pw_gid) != 0) throw std::runtime_error("chown failed");
  }
  const std::string log = dir_.file("setup.log");
  // Trust authentication lets local clients connect as quibbly without a password. --no-sync skips
  // flushing the new files to disk, which saves time.
  if (ChildProcess::run(asOwner({bin("initdb"), "-D", dir_.file("data"), "-A", "trust", "-U", "quibbly", "-E", "UTF8",
                                 "--no-sync"}),
                        log) != 0)
    throw std::runtime_error("initdb failed: " + this->log());
  start();
}

PostgresProcess::~PostgresProcess() { stop(); }

void PostgresProcess::start() {
  if (running_) return;
  // An empty listen_addresses turns TCP off, so servers running side by side cannot clash over a
  // port; their directories tell them apart.
  const std::string options = "-c listen_addresses='' -c unix_socket_directories='" + dir_.path() +
                              "' -c fsync=" + (fsync_ ? "on" : "off") + " -c max_connections=200";
  // -w waits until the server is ready, so a connection can be made as soon as start returns.
  if (ChildProcess::run(asOwner({bin("pg_ctl"), "-D", dir_.file("data"), "-l", dir_.file("pg.log"), "-w", "-o",
                                 options, "start"}),
                        dir_.file("setup.log")) != 0)
    throw std::runtime_error("pg_ctl start failed: " + log());
  running_ = true;
}

void PostgresProcess::stop() {
  if (!running_) return;
  running_ = false;
  // Immediate mode ends the server without a clean shutdown, as a crash would, and the next start
  // has to recover from the write-ahead log.
  ChildProcess::run(asOwner({bin("pg_ctl"), "-D", dir_.file("data"), "-m", "immediate", "stop"}),
                    dir_.file("setup.log"));
}

std::string PostgresProcess::url(const std::string& database) const {
  // The host is left empty and given as a parameter, because a socket directory contains slashes.
  // libpq takes a host that begins with a slash as such a directory.
  return "postgresql:///" + database + "?host=" + dir_.path() + "&user=quibbly";
}

std::string PostgresProcess::createDatabase(const std::string& name) {
  // Needs no change of user, even under root, because the role is named with -U and the server
  // trusts it.
  if (ChildProcess::run({bin("createdb"), "-h", dir_.path(), "-U", "quibbly", name}, dir_.file("setup.log")) != 0)
    throw std::runtime_error("createdb " + name + " failed: " + log());
  return url(name);
}

std::string PostgresProcess::log() const {
  std::stringstream text;
  for (const char* name : {"setup.log", "pg.log"}) {
    std::ifstream in(dir_.file(name));
    text << in.rdbuf();
  }
  return text.str();
}

}  // namespace qtest
