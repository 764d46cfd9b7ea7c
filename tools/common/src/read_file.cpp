/*
 * Reads a whole file into a string and, on failure, returns false with a reason fit for a message.
 */
#include "quibbly_tools/read_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace quibbly::tools {

bool ReadWholeFile(const std::string& path, std::string& out, std::string& reason) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    reason = "is a folder, not a file";
    return false;
  }
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    reason = errno == ENOENT ? std::string("not found") : std::string("cannot open: ") + std::strerror(errno);
    return false;
  }
  // Cleared only once the file is open; after a read error it holds the part read so far.
  out.clear();
  char buffer[1 << 16];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
  bool failed = std::ferror(f);
  // Saved before fclose, which may change errno.
  int code = errno;
  std::fclose(f);
  if (failed) reason = std::string("cannot read: ") + std::strerror(code);
  return !failed;
}

}  // namespace quibbly::tools
