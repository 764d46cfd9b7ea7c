#pragma once
// Reads a whole file for the content tools, without exceptions.
#include <string>

namespace quibbly::tools {

// True with the bytes in `out`; false with `reason` ("is a folder, not a file",
// "not found", "cannot open: ...", "cannot read: ...") otherwise.
bool ReadWholeFile(const std::string& path, std::string& out, std::string& reason);

}  // namespace quibbly::tools
