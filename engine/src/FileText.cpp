/*
 * Reads a whole file into a string with POSIX calls. Failure gives no value, and the reason goes
 * to the error string if there is one.
 */
#include "engine/FileText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qe {
namespace {

std::optional<std::string> Fail(const std::filesystem::path& file, const std::string& reason, std::string* error) {
  if (error) *error = file.string() + ": " + reason;
  return std::nullopt;
}

}  // namespace

std::optional<std::string> ReadFileText(const std::filesystem::path& file, std::string* error,
                                        bool missingIsError) {
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // Kept at once, since later calls may change errno.
    int code = errno;
    if (code == ENOENT && !missingIsError) {
      // An empty message lets the caller tell a permitted absence from a failure.
      if (error) error->clear();
      return std::nullopt;
    }
    return Fail(file, code == ENOENT ? "not found" : std::string("cannot open: ") + std::strerror(code), error);
  }
  struct stat info {};
  // Opening a folder for reading succeeds, so it has to be caught here.
  if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    ::close(fd);
    return Fail(file, "is a folder, not a file", error);
  }
  std::string bytes;
  char buffer[1 << 16];
  while (true) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    // The end of the file; an empty file gives an empty string, not a missing value.
    if (n == 0) break;
    if (n < 0) {
      // A signal interrupted the read before any data came, so it is repeated.
      if (errno == EINTR) continue;
      int code = errno;
      ::close(fd);
      return Fail(file, std::string("cannot read: ") + std::strerror(code), error);
    }
    bytes.append(buffer, size_t(n));
  }
  ::close(fd);
  return bytes;
}

}  // namespace qe
