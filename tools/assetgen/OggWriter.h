#pragma once

#include <filesystem>
#include <string>

#include "Synth.h"

namespace assetgen {

// Encodes a sample buffer as an Ogg Vorbis file with libvorbisenc. Looping sounds get the
// LOOPSTART / LOOPLENGTH comments that SDL_mixer honours, so music loops sample-exactly.
class OggWriter {
public:
    // quality is Vorbis VBR quality, -0.1..1. Throws std::runtime_error on failure.
    static void Write(const SampleBuffer& buffer, const std::filesystem::path& file,
                      const std::string& title, bool loop, float quality = 0.4f);

private:
    // Encodes into temp; messages name file, the output it will become.
    static void Encode(const SampleBuffer& buffer, const std::filesystem::path& temp,
                       const std::filesystem::path& file, const std::string& title, bool loop,
                       float quality);
};

}  // namespace assetgen
