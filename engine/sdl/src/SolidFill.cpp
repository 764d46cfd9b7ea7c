/*
 * Blends one colour into a 32-bit surface by reducing the work to two four-byte patterns, an
 * addend and a mask, shared by all pixels of the fill. Roles works out which channel sits in which
 * byte, Blend clips the area and builds the patterns from that, and Row applies them to one row at
 * a time. MatchesSdl runs the same Blend beside SDL's software renderer and compares the bytes, so
 * a caller can ask about a format before relying on it. Nothing is kept between calls.
 */
#include "SolidFill.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qe {

namespace {

// What each byte of a pixel holds: a channel, or nothing (then SDL writes 0).
enum Role { kRed, kGreen, kBlue, kAlpha, kSpare };

// Byte k stands for bits 8k to 8k+7, which is memory order on a little-endian machine: a red mask
// of 0x00FF0000 with shift 16 sets roles[2] to kRed. On false, roles may be unset or half filled.
bool Roles(const SDL_PixelFormat* f, Role roles[4]) {
  if (!f || f->BytesPerPixel != 4 || f->Rloss || f->Gloss || f->Bloss || (f->Amask && f->Aloss)) return false;
  for (int k = 0; k < 4; ++k) roles[k] = kSpare;
  const struct {
    uint32_t mask;
    int shift;
    Role role;
  } channels[] = {{f->Rmask, f->Rshift, kRed}, {f->Gmask, f->Gshift, kGreen}, {f->Bmask, f->Bshift, kBlue},
                  {f->Amask, f->Ashift, kAlpha}};
  for (const auto& ch : channels) {
    // An absent channel has mask 0, and its byte stays kSpare.
    if (!ch.mask) continue;
    if (ch.shift % 8 != 0 || ch.mask != 0xFFu << ch.shift) return false;
    roles[ch.shift / 8] = ch.role;
  }
  return true;
}

// Truncates rather than rounds: 100 * 128 / 255 gives 50.
unsigned Mul(unsigned a, unsigned b) { return a * b / 255; }

// One row of n pixels (4n bytes): byte = (byte * inva / 255 + add) & keep.
void Row(uint8_t* p, int n, unsigned inva, const uint8_t add[4], const uint8_t keep[4]) {
  int i = 0;
  const int bytes = n * 4;
#if defined(__SSE2__)
  // The pattern repeats four times to cover four pixels; stepping by 16 bytes keeps it aligned
  // with the channels.
  uint8_t add16[16], keep16[16];
  for (int k = 0; k < 16; ++k) {
    add16[k] = add[k % 4];
    keep16[k] = keep[k % 4];
  }
  const __m128i vadd = _mm_loadu_si128(reinterpret_cast<const __m128i*>(add16));
  const __m128i vkeep = _mm_loadu_si128(reinterpret_cast<const __m128i*>(keep16));
  // Sixteen-bit lanes suffice: a product is at most 255 * 255 = 65025, and div255's largest sum is
  // 65025 + 1 + 254 = 65280.
  const __m128i vinva = _mm_set1_epi16(short(inva));
  const __m128i one = _mm_set1_epi16(1), zero = _mm_setzero_si128();
  // x / 255 == (x + 1 + (x >> 8)) >> 8 for every x up to 255 * 255.
  auto div255 = [&](__m128i x) { return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, one), _mm_srli_epi16(x, 8)), 8); };
  for (; i + 16 <= bytes; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const __m128i lo = div255(_mm_mullo_epi16(_mm_unpacklo_epi8(v, zero), vinva));
    const __m128i hi = div255(_mm_mullo_epi16(_mm_unpackhi_epi8(v, zero), vinva));
    // The byte addition cannot wrap, because the two truncated shares, weighted 255 - a and a, sum
    // to at most 255.
    const __m128i out = _mm_and_si128(_mm_add_epi8(_mm_packus_epi16(lo, hi), vadd), vkeep);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), out);
  }
#endif
  // Finishes the last pixels of a row, or does the whole row without SSE2. Both paths must
  // truncate alike, or a row's tail would differ from its start.
  for (; i < bytes; ++i) p[i] = uint8_t((Mul(inva, p[i]) + add[i % 4]) & keep[i % 4]);
}

}  // namespace

bool SolidFill::Blend(SDL_Surface* dst, const SDL_Rect& rect, const SDL_Rect& clip, SDL_Color c) {
  Role roles[4];
  if (!dst || !dst->pixels || SDL_MUSTLOCK(dst) || !Roles(dst->format, roles)) return false;
  SDL_Rect area{0, 0, dst->w, dst->h};
  // An empty intersection counts as done, so it returns true; false is kept for surfaces this code
  // cannot handle.
  if (!SDL_IntersectRect(&area, &clip, &area) || !SDL_IntersectRect(&area, &rect, &area)) return true;
  // With alpha 128, a channel of 200 over 100 becomes 100 * 127 / 255 + 200 * 128 / 255 = 49 + 100
  // = 149.
  const unsigned inva = 255 - c.a;
  uint8_t add[4], keep[4];
  for (int k = 0; k < 4; ++k) {
    const Role r = roles[k];
    add[k] = r == kRed     ? uint8_t(Mul(c.r, c.a))
             : r == kGreen ? uint8_t(Mul(c.g, c.a))
             : r == kBlue  ? uint8_t(Mul(c.b, c.a))
             : r == kAlpha ? c.a
                           : 0;
    keep[k] = r == kSpare ? 0 : 0xFF;
  }
  auto* line = static_cast<uint8_t*>(dst->pixels) + area.y * dst->pitch + area.x * 4;
  for (int y = 0; y < area.h; ++y, line += dst->pitch) Row(line, area.w, inva, add, keep);
  return true;
}

bool SolidFill::MatchesSdl(Uint32 format) {
  constexpr int kW = 256, kH = 2;
  SDL_Surface* viaSdl = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, format);
  SDL_Surface* ours = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, format);
  SDL_Renderer* renderer = viaSdl ? SDL_CreateSoftwareRenderer(viaSdl) : nullptr;
  bool same = renderer && ours;
  if (same) SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
  const SDL_Rect all{0, 0, kW, kH};
  // Stops at the first alpha that differs; if a surface or the renderer could not be made, it does
  // not run and the answer is false.
  for (int a = 1; a < 256 && same; ++a) {
    // Every byte value, under colours that change with the alpha.
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        static_cast<Uint32*>(viaSdl->pixels)[y * kW + x] = Uint32(x) * 0x01010101u ^ Uint32(y * 0x5A00A5);
    std::memcpy(ours->pixels, viaSdl->pixels, size_t(viaSdl->pitch) * kH);
    // The casts wrap modulo 256, so alpha 40 gives red 24, green 215 and blue 131.
    const SDL_Color c{Uint8(a * 7), Uint8(255 - a), Uint8(a * 3 + 11), Uint8(a)};
    // The render device's corner order: top left, top right, bottom right, bottom left.
    const SDL_Vertex v[4] = {{{0, 0}, c, {0, 0}}, {{kW, 0}, c, {0, 0}}, {{kW, kH}, c, {0, 0}}, {{0, kH}, c, {0, 0}}};
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer, nullptr, v, 4, idx, 6);
    // SDL queues render commands, so the pixels must be flushed before they are compared.
    SDL_RenderFlush(renderer);
    same = Blend(ours, all, all, c) && std::memcmp(ours->pixels, viaSdl->pixels, size_t(viaSdl->pitch) * kH) == 0;
  }
  // The renderer draws into viaSdl, so it goes before that surface.
  if (renderer) SDL_DestroyRenderer(renderer);
  if (viaSdl) SDL_FreeSurface(viaSdl);
  if (ours) SDL_FreeSurface(ours);
  return same;
}

}  // namespace qe
