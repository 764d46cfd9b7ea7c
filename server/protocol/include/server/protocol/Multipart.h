#pragma once
// multipart/form-data bodies (photo uploads): the boundary from the
// Content-Type header, then each part's name, file name, content type and
// bytes. Anything not of that form (no boundary, a part without a
// Content-Disposition name, a missing closing boundary, too many parts) is
// refused with the reason, never read past the body's end.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qs {

struct MultipartPart {
  std::string name;
  std::optional<std::string> filename;
  std::string contentType;  // "text/plain" when the part names none
  std::string data;
};

struct MultipartBody {
  std::vector<MultipartPart> parts;

  static constexpr size_t kMaxParts = 16;
  static constexpr size_t kMaxHeaderBytes = 1024;  // of one part's headers

  // The boundary of a "multipart/form-data; boundary=…" content type.
  static std::optional<std::string> boundaryOf(std::string_view contentType);
  static std::optional<MultipartBody> parse(std::string_view contentType, std::string_view body,
                                            std::string* why = nullptr);
  // The first part of that name, or null.
  const MultipartPart* find(std::string_view name) const;
};

}  // namespace qs
