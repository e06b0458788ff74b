/*
 * Turns interleaved float samples into Vorbis packets and packs those into Ogg pages written to a
 * temporary path supplied by AtomicFile. Encode first writes the three header packets, then feeds
 * the encoder in chunks and drains it after each one, and finally signals the end with an empty
 * chunk. The libvorbis and libogg structures refer to one another, so they are set up in a fixed
 * order and cleared in reverse on success and failure alike.
 */
#include "OggWriter.h"

#include "AtomicFile.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace assetgen {

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// An Ogg page keeps its header and body in separate memory, so they are written one after the
// other. A short write throws a bare message, to which Encode adds the file name.
void WritePage(std::FILE* out, const ogg_page& page) {
    if (std::fwrite(page.header, 1, static_cast<size_t>(page.header_len), out) !=
            static_cast<size_t>(page.header_len) ||
        std::fwrite(page.body, 1, static_cast<size_t>(page.body_len), out) !=
            static_cast<size_t>(page.body_len)) {
        throw std::runtime_error("write failed");
    }
}

}  // namespace

void OggWriter::Write(const SampleBuffer& buffer, const std::filesystem::path& file,
                      const std::string& title, bool loop, float quality) {
    AtomicFile::Write(file, [&](const std::filesystem::path& temp) {
        Encode(buffer, temp, file, title, loop, quality);
    });
}

void OggWriter::Encode(const SampleBuffer& buffer, const std::filesystem::path& temp,
                       const std::filesystem::path& file, const std::string& title, bool loop,
                       float quality) {
    std::unique_ptr<std::FILE, FileCloser> out(std::fopen(temp.c_str(), "wb"));
    if (!out) {
        throw std::runtime_error("cannot create '" + file.string() + "'");
    }

    vorbis_info vi;
    vorbis_info_init(&vi);
    // When this fails, vi is the one structure set up so far, which is why it alone is cleared
    // here instead of through cleanup.
    if (vorbis_encode_init_vbr(&vi, buffer.channels, buffer.sampleRate, quality) != 0) {
        vorbis_info_clear(&vi);
        throw std::runtime_error("libvorbisenc refuses " + std::to_string(buffer.channels) +
                                 " channels at " + std::to_string(buffer.sampleRate) + " Hz");
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "TITLE", title.c_str());
    vorbis_comment_add_tag(&vc, "ENCODER", "fruvia assetgen");
    if (loop) {
        vorbis_comment_add_tag(&vc, "LOOPSTART", "0");
        // The length counts frames, not individual samples: two seconds at 44100 Hz is 88200 for
        // mono and stereo alike.
        vorbis_comment_add_tag(&vc, "LOOPLENGTH", std::to_string(buffer.Frames()).c_str());
    }
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    // A fixed serial number keeps the output byte-identical between builds.
    ogg_stream_init(&os, 0x46525556);

    auto cleanup = [&]() {
        ogg_stream_clear(&os);
        vorbis_block_clear(&vb);
        vorbis_dsp_clear(&vd);
        vorbis_comment_clear(&vc);
        vorbis_info_clear(&vi);
    };

    // These are C structures without destructors, so an exception from WritePage has to be caught
    // here to release them before it is passed on.
    try {
        ogg_packet header, comments, codebooks;
        vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
        ogg_stream_packetin(&os, &header);
        ogg_stream_packetin(&os, &comments);
        ogg_stream_packetin(&os, &codebooks);
        ogg_page page;
        // Flushing forces out pages that are not yet full, because Vorbis requires the audio data
        // to start on a fresh page after the headers.
        while (ogg_stream_flush(&os, &page) != 0) {
            WritePage(out.get(), page);
        }

        const size_t frames = buffer.Frames();
        const size_t chunk = 4096;
        size_t pos = 0;
        bool eos = false;
        while (!eos) {
            const size_t n = std::min(chunk, frames - pos);
            if (n == 0) {
                // Writing zero samples tells the encoder that the input has ended, letting it
                // release its last blocks and mark the final packet. An empty buffer gets here on
                // the first pass.
                vorbis_analysis_wrote(&vd, 0);
            } else {
                float** channels = vorbis_analysis_buffer(&vd, static_cast<int>(n));
                for (size_t i = 0; i < n; ++i) {
                    for (int c = 0; c < buffer.channels; ++c) {
                        // The encoder wants one array per channel. In stereo, frame 10 of the
                        // second chunk has its right sample at (4096 + 10) * 2 + 1 = 8213.
                        channels[c][i] = buffer.samples[(pos + i) * buffer.channels + c];
                    }
                }
                vorbis_analysis_wrote(&vd, static_cast<int>(n));
                pos += n;
            }
            // A chunk may complete several blocks or none, since the encoder holds samples back
            // until it has enough for a block.
            while (vorbis_analysis_blockout(&vd, &vb) == 1) {
                vorbis_analysis(&vb, nullptr);
                vorbis_bitrate_addblock(&vb);
                ogg_packet packet;
                while (vorbis_bitrate_flushpacket(&vd, &packet) != 0) {
                    ogg_stream_packetin(&os, &packet);
                    while (!eos && ogg_stream_pageout(&os, &page) != 0) {
                        WritePage(out.get(), page);
                        if (ogg_page_eos(&page)) {
                            eos = true;
                        }
                    }
                }
            }
            if (n == 0) {
                // Everything has been handed over; flush whatever is left.
                while (ogg_stream_flush(&os, &page) != 0) {
                    WritePage(out.get(), page);
                }
                eos = true;
            }
        }
    } catch (const std::exception& e) {
        cleanup();
        throw std::runtime_error("cannot write '" + file.string() + "': " + e.what());
    }
    cleanup();
    // Buffered bytes may fail to reach the disk as late as this, and FileCloser drops the result
    // of fclose, so the error is checked while it can still be reported.
    if (std::fflush(out.get()) != 0) {
        throw std::runtime_error("cannot write '" + file.string() + "'");
    }
}

}  // namespace assetgen
