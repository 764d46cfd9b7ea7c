// The photo upload's multipart/form-data parser: the first line of the input
// is the Content-Type header, the rest the body. Any input is parsed or
// refused with a reason; parts never hold more bytes than the body has.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "server/protocol/Multipart.h"
#include "server/protocol/SocialRules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t eol = input.find('\n');
  const std::string type = input.substr(0, eol);
  const std::string body = eol == std::string::npos ? std::string() : input.substr(eol + 1);
  std::string why;
  const auto parsed = qs::MultipartBody::parse(type, body, &why);
  if (!parsed) {
    if (why.empty()) std::abort();
    return 0;
  }
  size_t total = 0;
  for (const auto& part : parsed->parts) {
    if (part.name.empty()) std::abort();
    total += part.data.size();
  }
  if (total > body.size() || parsed->parts.size() > qs::MultipartBody::kMaxParts) std::abort();
  if (const auto* image = parsed->find("image")) (void)qs::SocialRules::png(image->data);
  return 0;
}
