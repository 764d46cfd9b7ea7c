/*
 * Encodes a buffer as a single Ogg Vorbis stream and writes it page by page. Samples go into the
 * Vorbis analysis in chunks, come out as blocks, become packets and are gathered into Ogg pages
 * for the file. Setting `ok` to false stops all the nested loops, so the first failed write ends
 * the job with an error.
 */
#include "OggWriter.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "AudioBuffer.h"

namespace {

// The encoder's state, torn down in reverse order of set-up.
struct Encoder {
  vorbis_info info{};
  vorbis_comment comment{};
  vorbis_dsp_state dsp{};
  vorbis_block block{};
  ogg_stream_state stream{};
  // Set once the analysis, block and stream states all exist. If the encoder refuses the settings
  // it stays false, and the destructor clears only the comment and info.
  bool dspReady = false;
  Encoder() {
    vorbis_info_init(&info);
    vorbis_comment_init(&comment);
  }
  ~Encoder() {
    if (dspReady) {
      ogg_stream_clear(&stream);
      vorbis_block_clear(&block);
      vorbis_dsp_clear(&dsp);
    }
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
  }
};

// A page is a header and a body in separate memory; a short write of either counts as failure.
bool WritePage(std::FILE* f, const ogg_page& page) {
  return std::fwrite(page.header, 1, page.header_len, f) == size_t(page.header_len) &&
         std::fwrite(page.body, 1, page.body_len, f) == size_t(page.body_len);
}

}  // namespace

bool OggWriter::Write(const std::string& path, const AudioBuffer& buffer, int channels, float quality,
                      std::string& error) {
  // Any count other than 1 is treated as stereo.
  channels = channels == 1 ? 1 : 2;
  Encoder e;
  if (vorbis_encode_init_vbr(&e.info, channels, buffer.SampleRate(), quality) != 0) {
    error = "the Vorbis encoder refuses " + std::to_string(channels) + " channels at " +
            std::to_string(buffer.SampleRate()) + " Hz";
    return false;
  }
  vorbis_comment_add_tag(&e.comment, "ENCODER", "quibbly-synth");
  vorbis_analysis_init(&e.dsp, &e.info);
  vorbis_block_init(&e.dsp, &e.block);
  ogg_stream_init(&e.stream, 1);
  e.dspReady = true;

  // Opened only after the encoder accepts the settings, so a refusal leaves an existing file
  // untouched.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "wb"), std::fclose);
  if (!f) {
    error = "cannot write " + path;
    return false;
  }
  bool ok = true;
  ogg_page page;
  ogg_packet header, commentPacket, codebooks;
  // A decoder needs these three header packets first and in this order. Flushing them before any
  // audio makes the audio start on a fresh page.
  vorbis_analysis_headerout(&e.dsp, &e.comment, &header, &commentPacket, &codebooks);
  ogg_stream_packetin(&e.stream, &header);
  ogg_stream_packetin(&e.stream, &commentPacket);
  ogg_stream_packetin(&e.stream, &codebooks);
  while (ok && ogg_stream_flush(&e.stream, &page) != 0) ok = WritePage(f.get(), page);

  constexpr std::size_t kChunk = 4096;
  const std::size_t frames = buffer.Frames();
  ogg_packet packet;
  for (std::size_t at = 0; ok;) {
    // For 10000 frames the chunks are 4096, 4096, 1808 and then 0; the empty one signals the end.
    const std::size_t n = std::min(kChunk, frames - at);
    if (n == 0) {
      vorbis_analysis_wrote(&e.dsp, 0);  // end of stream
    } else {
      float** in = vorbis_analysis_buffer(&e.dsp, int(n));
      for (std::size_t i = 0; i < n; ++i) {
        // Limits samples to full scale, as reverb or summed layers can exceed it.
        in[0][i] = std::clamp(buffer.Left(at + i), -1.f, 1.f);
        if (channels == 2) in[1][i] = std::clamp(buffer.Right(at + i), -1.f, 1.f);
      }
      vorbis_analysis_wrote(&e.dsp, int(n));
      at += n;
    }
    bool ended = false;
    // One chunk can yield no block or several, so each stage is drained before more samples go in.
    while (ok && vorbis_analysis_blockout(&e.dsp, &e.block) == 1) {
      vorbis_analysis(&e.block, nullptr);
      vorbis_bitrate_addblock(&e.block);
      while (ok && vorbis_bitrate_flushpacket(&e.dsp, &packet) != 0) {
        ogg_stream_packetin(&e.stream, &packet);
        while (ok && ogg_stream_pageout(&e.stream, &page) != 0) {
          ok = WritePage(f.get(), page);
          if (ogg_page_eos(&page)) ended = true;
        }
      }
    }
    if (n == 0 || ended) break;
  }
  while (ok && ogg_stream_flush(&e.stream, &page) != 0) ok = WritePage(f.get(), page);
  if (!ok) error = "cannot write " + path;
  return ok;
}
