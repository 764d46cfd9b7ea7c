/*
 * Draws a square default picture from a name and writes pixels out as a PNG, using zlib for
 * compression and checksums. The name alone decides the letter and the background colour, so the
 * same name and size give the same pixels again. Drawing fills an RGBA buffer, which encodePng
 * packs into the three chunks of the file. Nothing here keeps state between calls.
 */
#include "server/SocialPicture.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <stdexcept>

namespace qs {
namespace {

// 5×7 capitals and digits, one row per entry, the leftmost pixel in bit 4.
struct Glyph {
  char c;
  std::array<uint8_t, 7> rows;
};
// The '?' entry has to stay last, because glyphFor falls back to the final entry by position.
constexpr Glyph kGlyphs[] = {
    {'A', {14, 17, 17, 31, 17, 17, 17}}, {'B', {30, 17, 17, 30, 17, 17, 30}}, {'C', {14, 17, 16, 16, 16, 17, 14}},
    {'D', {30, 17, 17, 17, 17, 17, 30}}, {'E', {31, 16, 16, 30, 16, 16, 31}}, {'F', {31, 16, 16, 30, 16, 16, 16}},
    {'G', {14, 17, 16, 23, 17, 17, 15}}, {'H', {17, 17, 17, 31, 17, 17, 17}}, {'I', {14, 4, 4, 4, 4, 4, 14}},
    {'J', {7, 2, 2, 2, 2, 18, 12}},      {'K', {17, 18, 20, 24, 20, 18, 17}}, {'L', {16, 16, 16, 16, 16, 16, 31}},
    {'M', {17, 27, 21, 21, 17, 17, 17}}, {'N', {17, 17, 25, 21, 19, 17, 17}}, {'O', {14, 17, 17, 17, 17, 17, 14}},
    {'P', {30, 17, 17, 30, 16, 16, 16}}, {'Q', {14, 17, 17, 17, 21, 18, 13}}, {'R', {30, 17, 17, 30, 20, 18, 17}},
    {'S', {15, 16, 16, 14, 1, 1, 30}},   {'T', {31, 4, 4, 4, 4, 4, 4}},       {'U', {17, 17, 17, 17, 17, 17, 14}},
    {'V', {17, 17, 17, 17, 17, 10, 4}},  {'W', {17, 17, 17, 21, 21, 21, 10}}, {'X', {17, 17, 10, 4, 10, 17, 17}},
    {'Y', {17, 17, 10, 4, 4, 4, 4}},     {'Z', {31, 1, 2, 4, 8, 16, 31}},     {'0', {14, 17, 19, 21, 25, 17, 14}},
    {'1', {4, 12, 4, 4, 4, 4, 14}},      {'2', {14, 17, 1, 2, 4, 8, 31}},     {'3', {30, 1, 1, 14, 1, 1, 30}},
    {'4', {2, 6, 10, 18, 31, 2, 2}},     {'5', {31, 16, 30, 1, 1, 17, 14}},   {'6', {6, 8, 16, 30, 17, 17, 14}},
    {'7', {31, 1, 2, 4, 8, 8, 8}},       {'8', {14, 17, 17, 14, 17, 17, 14}}, {'9', {14, 17, 17, 15, 1, 2, 12}},
    {'?', {14, 17, 1, 2, 4, 0, 4}},
};

// Warm, saturated colours that white text reads well on.
constexpr uint8_t kColours[][3] = {{233, 84, 114}, {245, 133, 52}, {64, 160, 98},  {47, 128, 237},
                                   {142, 84, 233}, {0, 150, 160},  {214, 72, 170}, {96, 112, 230}};

// Takes the first letter or digit, so "_max7" is drawn as M; a name with neither gets '?'. The
// casts matter because isalnum and toupper are undefined for negative values, which bytes of UTF-8
// text can be.
const Glyph& glyphFor(std::string_view name) {
  char c = '?';
  for (char ch : name)
    if (std::isalnum(static_cast<unsigned char>(ch))) {
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      break;
    }
  for (const Glyph& g : kGlyphs)
    if (g.c == c) return g;
  return kGlyphs[std::size(kGlyphs) - 1];
}

bool inGlyph(const Glyph& g, double gx, double gy) {
  const int col = static_cast<int>(gx), row = static_cast<int>(gy);
  // The sign is tested on the doubles, since the cast turns -0.5 into 0 and would light column 0
  // outside the letter.
  if (gx < 0 || gy < 0 || col > 4 || row > 6) return false;
  return (g.rows[row] >> (4 - col)) & 1;
}

// Appends one PNG chunk: the big-endian length of the data alone, the type, the data, and a CRC
// that covers type and data but not the length.
void chunk(std::string& out, const char* type, const std::string& data) {
  const uint32_t n = static_cast<uint32_t>(data.size());
  for (int s : {24, 16, 8, 0}) out.push_back(static_cast<char>((n >> s) & 0xff));
  std::string body = std::string(type, 4) + data;
  out += body;
  const uint32_t crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size()));
  for (int s : {24, 16, 8, 0}) out.push_back(static_cast<char>((crc >> s) & 0xff));
}

}  // namespace

// Expects at least width * height * 4 bytes in rgba, row after row from the top.
std::string SocialPicture::encodePng(const std::vector<uint8_t>& rgba, int width, int height) {
  std::string raw;
  // Each row gets one extra byte for its filter type: a 16×16 picture gives 16 * 65 = 1040 bytes.
  raw.reserve(size_t(height) * (size_t(width) * 4 + 1));
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);  // no filter
    raw.append(reinterpret_cast<const char*>(rgba.data()) + size_t(y) * width * 4, size_t(width) * 4);
  }
  // Goes into compress2 as the room available and comes back as the bytes used, hence the resize
  // afterwards.
  uLongf packedSize = compressBound(raw.size());
  std::string packed(packedSize, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
                raw.size(), 6) != Z_OK)
    throw std::runtime_error("PNG compression failed");
  packed.resize(packedSize);
  std::string ihdr;
  for (uint32_t v : {uint32_t(width), uint32_t(height)})
    for (int s : {24, 16, 8, 0}) ihdr.push_back(static_cast<char>((v >> s) & 0xff));
  // The explicit length is needed because the literal holds zero bytes, where a plain C string
  // would end.
  ihdr += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, no filter set, no interlace
  std::string out("\x89PNG\r\n\x1a\n", 8);
  chunk(out, "IHDR", ihdr);
  chunk(out, "IDAT", packed);
  chunk(out, "IEND", "");
  return out;
}

std::string SocialPicture::generated(std::string_view name, int size) {
  size = std::clamp(size, 16, 512);
  // 32-bit FNV-1a over the bytes of the name. The remainder picks the colour, so adding or
  // reordering colours changes the pictures of existing names.
  uint32_t h = 2166136261u;
  for (char c : name) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
  const uint8_t* bg = kColours[h % std::size(kColours)];
  const Glyph& g = glyphFor(name);
  // The letter is 7 cells tall in the middle half of the picture.
  const double cell = size * 0.5 / 7.0;
  // For size 112 a cell is 8 pixels, left is 36 and top is 28.
  const double left = (size - 5 * cell) / 2.0, top = (size - 7 * cell) / 2.0;
  std::vector<uint8_t> px(size_t(size) * size * 4);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      int covered = 0;  // 3×3 samples per pixel smooth the edges
      for (int sy = 0; sy < 3; ++sy)
        for (int sx = 0; sx < 3; ++sx)
          covered += inGlyph(g, (x + (sx + 0.5) / 3 - left) / cell, (y + (sy + 0.5) / 3 - top) / cell);
      const double a = covered / 9.0;
      // A soft vertical shade keeps the picture from looking flat.
      const double shade = 1.0 - 0.18 * y / size;
      uint8_t* p = &px[(size_t(y) * size + x) * 4];
      // Only the background is shaded; the letter stays pure white. With 3 of 9 samples inside the
      // letter, a third of the mix is white.
      for (int i = 0; i < 3; ++i) p[i] = static_cast<uint8_t>(bg[i] * shade * (1 - a) + 255 * a);
      p[3] = 255;
    }
  }
  return encodePng(px, size, size);
}

}  // namespace qs
