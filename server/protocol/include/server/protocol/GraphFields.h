#pragma once
// The `fields=` parameter of a graph request: a comma-separated list of field
// names, each optionally followed by modifiers such as ".width(120).height(120)".
//   id,first_name,picture.width(120).height(120)
// Names the network does not know are ignored (callers ask for more than any
// one object has); a list that is not of this form, a modifier on a field that
// takes none, or a size outside 1..kMaxPictureSize is refused.
#include <optional>
#include <string>
#include <string_view>

namespace qs {

struct PictureSize {
  int width = 50;
  int height = 50;
};

struct GraphFields {
  bool id = false;
  bool firstName = false;
  bool name = false;
  std::optional<PictureSize> picture;

  static constexpr int kMaxPictureSize = 1024;
  static constexpr size_t kMaxLength = 512;

  // nullopt with the reason in *why when the list is malformed.
  static std::optional<GraphFields> parse(std::string_view text, std::string* why = nullptr);
};

}  // namespace qs
