#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct Mix_Chunk;

namespace fw {

// Decoded sound clips (SDL_mixer chunks in the device's format), cached by file and pitch, so a
// sound that plays a hundred times is decoded once. Pitched variants are resampled once per
// pitch (in hundredths). Only valid while the mixer is open; Clear() before closing it.
class SoundClipCache {
public:
    SoundClipCache() = default;
    ~SoundClipCache();
    SoundClipCache(const SoundClipCache&) = delete;
    SoundClipCache& operator=(const SoundClipCache&) = delete;

    // The device format the mixer opened with (Mix_QuerySpec).
    void SetFormat(int frequency, std::uint16_t format, int channels);
    // The clip of file at pitch (1 = as recorded), or null with error set. A pitch other than 1
    // needs 16-bit samples; on other devices the clip plays unpitched (one warning).
    Mix_Chunk* Get(const std::filesystem::path& file, float pitch, std::string& error);
    // A chunk that plays clip from offsetSeconds on, borrowing its samples; null when the
    // offset is at or past the end. Free it with Mix_FreeChunk before the clip goes.
    Mix_Chunk* MakeOffset(const Mix_Chunk& clip, float offsetSeconds) const;
    // Frees every clip; nothing may be playing them.
    void Clear();
    std::size_t Size() const { return m_Clips.size(); }

private:
    struct Clip {
        Mix_Chunk* chunk = nullptr;
        std::vector<std::uint8_t> samples;  // owned samples of a resampled clip
    };
    Clip* Load(const std::string& file, std::string& error);
    Mix_Chunk* Resample(const std::string& file, const Mix_Chunk& base, int hundredths);

    std::map<std::pair<std::string, int>, Clip> m_Clips;  // (file, pitch in hundredths)
    int m_Frequency = 44100;
    std::uint16_t m_Format = 0;
    int m_Channels = 2;
    bool m_PitchWarned = false;
};

}  // namespace fw
