#pragma once
// The length of an Ogg Vorbis file without decoding it: the sample rate from the
// first (identification) packet and the sample count from the granule position
// of the stream's last page.
#include <cstdint>
#include <istream>
#include <optional>

namespace qe {

// True when the stream starts with an Ogg page (the stream is left at its start).
bool LooksLikeOgg(std::istream& in);
// Seconds of audio in a Vorbis stream of fileBytes bytes; nullopt when the file
// is not Ogg Vorbis or its first or last page is broken.
std::optional<double> OggVorbisSeconds(std::istream& in, uint64_t fileBytes);

}  // namespace qe
