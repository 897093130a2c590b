/*
 * Reads Ogg Vorbis files through vorbisfile, either for the stream's format and length alone or
 * for all its samples. Both ways open the file through the File guard and report failure as text.
 */
#include "platform/audio/OggVorbis.h"

#include <vorbis/vorbisfile.h>

#include <cstring>
#include <fstream>

#include "platform/audio/AudioClip.h"

namespace oggvorbis {
namespace {
// Closes the file with the decoder, on every path.
struct File {
    OggVorbis_File vf{};
    bool open = false;
    std::string error;
    explicit File(const std::string& path) {
        const int r = ov_fopen(path.c_str(), &vf);
        if (r == 0)
            open = true;
        else if (r == OV_ENOTVORBIS)
            error = "is an Ogg file without Vorbis audio";
        else if (r == OV_EREAD)
            error = "cannot be read";
        else
            error = "is not a readable Ogg Vorbis file";
    }
    // A failed ov_fopen leaves nothing to clear, so only an opened decoder is cleared.
    ~File() {
        if (open) ov_clear(&vf);
    }
    // A copy would clear the same decoder twice.
    File(const File&) = delete;
    File& operator=(const File&) = delete;
};
}  // namespace

bool Looks(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    char magic[4] = {};
    return in.read(magic, 4) && std::memcmp(magic, "OggS", 4) == 0;
}

std::string ReadInfo(const std::string& file, AudioClip& clip) {
    File f(file);
    if (!f.open) return f.error;
    const vorbis_info* info = ov_info(&f.vf, -1);
    // A link of -1 asks for the total of the whole file. It counts frames, one sample per channel
    // each, so 88200 frames at 44100 Hz last 2 seconds.
    const ogg_int64_t frames = ov_pcm_total(&f.vf, -1);
    if (!info || info->channels <= 0 || info->rate <= 0 || frames < 0) return "has no usable Vorbis stream";
    clip.channels = info->channels;
    clip.sampleRate = static_cast<int>(info->rate);
    clip.length = static_cast<double>(frames) / static_cast<double>(info->rate);
    return {};
}

std::string Decode(const std::string& file, std::vector<std::int16_t>& samples, int& rate, int& channels) {
    File f(file);
    if (!f.open) return f.error;
    const vorbis_info* info = ov_info(&f.vf, -1);
    const ogg_int64_t frames = ov_pcm_total(&f.vf, -1);
    if (!info || info->channels <= 0 || info->rate <= 0 || frames < 0) return "has no usable Vorbis stream";
    rate = static_cast<int>(info->rate);
    channels = info->channels;
    samples.clear();
    samples.reserve(static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels));
    char buffer[16384];
    int section = 0;
    for (;;) {
        // Asks for little-endian, 2-byte, signed samples. The result is a byte count that may be
        // well below the buffer size, 0 at the end and negative on an error.
        const long n = ov_read(&f.vf, buffer, sizeof buffer, 0, 2, 1, &section);
        if (n == 0) break;
        if (n < 0) return "has a damaged Vorbis stream";
        const std::size_t at = samples.size();
        // 4096 bytes add 2048 samples, or 1024 stereo frames. The mask below keeps the copy to
        // whole samples, within what was added.
        samples.resize(at + static_cast<std::size_t>(n) / 2);
        std::memcpy(samples.data() + at, buffer, static_cast<std::size_t>(n) & ~std::size_t{1});
    }
    return {};
}

}  // namespace oggvorbis
