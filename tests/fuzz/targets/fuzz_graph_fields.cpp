// The graph API's fields= parser: any text is either a field list or refused
// with a reason, never a crash; a list that parses has its picture sizes in
// range.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "server/protocol/GraphFields.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string why;
  const auto fields = qs::GraphFields::parse(text, &why);
  if (!fields) {
    if (why.empty()) std::abort();  // a refusal always says why
    return 0;
  }
  if (fields->picture) {
    const auto& p = *fields->picture;
    if (p.width < 1 || p.height < 1 || p.width > qs::GraphFields::kMaxPictureSize ||
        p.height > qs::GraphFields::kMaxPictureSize)
      std::abort();
  }
  return 0;
}
