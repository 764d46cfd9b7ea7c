#pragma once
// Profile pictures the network makes for users who uploaded none: the first
// letter of the name, white on a colour picked from the name, as a PNG.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qs {

class SocialPicture {
 public:
  // A size×size PNG (size clamped to 16..512).
  static std::string generated(std::string_view name, int size);
  // Encodes 8-bit RGBA pixels (width×height×4 bytes) as PNG.
  static std::string encodePng(const std::vector<uint8_t>& rgba, int width, int height);
};

}  // namespace qs
