#pragma once
// Reading a whole file without exceptions: a folder, a missing or unreadable file
// comes back as a reason that names the file, never as a throw.
#include <filesystem>
#include <optional>
#include <string>

namespace qe {

// The bytes of `file`; nullopt with *error = "<file>: <reason>" ("is a folder",
// "not found", "cannot open: Permission denied", "cannot read: ...") otherwise.
// When `missingIsError` is false a missing file gives nullopt with *error empty.
std::optional<std::string> ReadFileText(const std::filesystem::path& file, std::string* error,
                                        bool missingIsError = true);

}  // namespace qe
