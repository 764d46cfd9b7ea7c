#include "OggLength.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace qe {

namespace {

uint32_t Le32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint64_t Le64(const unsigned char* p) { return Le32(p) | uint64_t(Le32(p + 4)) << 32; }

// An Ogg page header is 27 bytes, then the segment table.
constexpr size_t kPageHeader = 27;
// The last page lies within this much of the file's end (a page is at most
// 27 + 255 + 255 * 255 bytes).
constexpr size_t kTail = 65307;

}  // namespace

bool LooksLikeOgg(std::istream& in) {
  char magic[4] = {};
  in.read(magic, 4);
  const bool ogg = in.gcount() == 4 && std::memcmp(magic, "OggS", 4) == 0;
  in.clear();
  in.seekg(0);
  return ogg;
}

std::optional<double> OggVorbisSeconds(std::istream& in, uint64_t fileBytes) {
  // First page: one segment table, then the identification packet:
  // type 1, "vorbis", version (4), channels (1), rate (4).
  unsigned char head[kPageHeader + 255 + 30];
  in.clear();
  in.seekg(0);
  in.read(reinterpret_cast<char*>(head), sizeof head);
  const size_t got = size_t(in.gcount());
  if (got < kPageHeader || std::memcmp(head, "OggS", 4) != 0) return std::nullopt;
  const size_t segments = head[26];
  const size_t packet = kPageHeader + segments;
  if (got < packet + 16 || head[packet] != 1 || std::memcmp(head + packet + 1, "vorbis", 6) != 0)
    return std::nullopt;
  const uint32_t rate = Le32(head + packet + 12);
  if (rate == 0) return std::nullopt;

  // Last page: the last "OggS" in the tail with a whole header after it.
  const uint64_t start = fileBytes > kTail ? fileBytes - kTail : 0;
  std::vector<unsigned char> tail(size_t(fileBytes - start));
  in.clear();
  in.seekg(std::streamoff(start));
  in.read(reinterpret_cast<char*>(tail.data()), std::streamsize(tail.size()));
  tail.resize(size_t(std::max<std::streamsize>(0, in.gcount())));
  in.clear();
  in.seekg(0);
  for (size_t i = tail.size() >= kPageHeader ? tail.size() - kPageHeader + 1 : 0; i-- > 0;) {
    if (std::memcmp(&tail[i], "OggS", 4) != 0) continue;
    const uint64_t granule = Le64(&tail[i + 6]);
    if (granule == ~uint64_t(0)) continue;  // a page where no packet ends
    return double(granule) / rate;
  }
  return std::nullopt;
}

}  // namespace qe
