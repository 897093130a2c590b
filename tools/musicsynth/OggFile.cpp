/*
 * Encodes interleaved samples to an Ogg Vorbis stream in memory and hands the bytes to
 * ReplaceFile. Samples enter the analyser in chunks, come back as blocks, become packets and are
 * gathered into pages that are appended to one vector. The three header packets go first, and an
 * empty write at the end releases the audio still held back.
 */
#include "musicsynth/OggFile.h"

#include <unistd.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "musicsynth/ReplaceFile.h"

namespace musicsynth {
namespace {
// A page only points into the stream's own buffers, so its bytes are copied out before the next
// libogg call can reuse them.
void Append(std::vector<std::uint8_t>& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}
}  // namespace

std::vector<std::uint8_t> OggFile::Encode(const Sound& sound, float quality) {
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, sound.channels, sound.sampleRate, quality) != 0) {
        vorbis_info_clear(&info);
        throw std::runtime_error("the Vorbis encoder refuses " + std::to_string(sound.channels) + " channels at " +
                                 std::to_string(sound.sampleRate) + " Hz");
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "ENCODER", "hopbeat-musicsynth");
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);  // a fixed serial number keeps the bytes repeatable

    std::vector<std::uint8_t> out;
    ogg_packet header, commentPacket, codebooks;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentPacket, &codebooks);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentPacket);
    ogg_stream_packetin(&stream, &codebooks);
    // Flushing closes the header pages here, because Vorbis audio must begin on a fresh page.
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0) Append(out, page);

    const int channels = sound.channels;
    const std::size_t frames = sound.Frames();
    constexpr std::size_t kChunk = 4096;
    // Runs after each vorbis_analysis_wrote and takes out all blocks that are ready. pageout
    // yields only full pages, so a partly filled one waits for later packets.
    auto drain = [&] {
        ogg_packet packet;
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) Append(out, page);
            }
        }
    };
    for (std::size_t at = 0; at < frames; at += kChunk) {
        // The last chunk may be short: 10000 frames go in as 4096, 4096 and 1808.
        const std::size_t n = std::min(kChunk, frames - at);
        float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
        for (std::size_t i = 0; i < n; ++i)
            for (int c = 0; c < channels; ++c)
                buffer[c][i] = sound.samples[(at + i) * static_cast<std::size_t>(channels) + c];
        vorbis_analysis_wrote(&dsp, static_cast<int>(n));
        drain();
    }
    vorbis_analysis_wrote(&dsp, 0);  // end of stream
    drain();
    while (ogg_stream_flush(&stream, &page) != 0) Append(out, page);

    // Torn down in reverse order, since the block refers to the DSP state and that to the info.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

// Encoding finishes before ReplaceFile is called, so a refusal by the encoder leaves the path
// untouched.
void OggFile::Write(const std::filesystem::path& path, const Sound& sound) { ReplaceFile(path, Encode(sound)); }

}  // namespace musicsynth
