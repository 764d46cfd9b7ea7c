#pragma once
// The entry of the request-reader targets: the first byte picks the reader and
// the rest is what it reads. A reader gives a value or refuses with an ApiError
// of a client status whose error body serialises, never another exception.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "server/protocol/ApiError.h"

template <class Read>
int RunReader(const uint8_t* data, size_t size, Read read) {
  if (size == 0) return 0;
  const std::string_view body(reinterpret_cast<const char*>(data + 1), size - 1);
  try {
    read(data[0], body);
  } catch (const qs::ApiError& e) {
    if (e.status() < 400 || e.status() > 499) std::abort();
    e.body().dump();
  }
  return 0;
}
