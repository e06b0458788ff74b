/*
 * Decodes sound files into mixer chunks and makes pitched copies of them, all kept in one map
 * under file name and hundredths of pitch. Get first has Load fetch the clip as recorded, under
 * key 100, and then returns it, an earlier pitched copy or a new one from Resample. MakeOffset
 * stores nothing and reads the format given to SetFormat, which must therefore match the open
 * device before clips are resampled or offset.
 */
#include "framework/audio/SoundClipCache.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "framework/log/Log.h"

namespace fw {

SoundClipCache::~SoundClipCache() {
    Clear();
}

void SoundClipCache::SetFormat(int frequency, std::uint16_t format, int channels) {
    m_Frequency = frequency;
    m_Format = format;
    m_Channels = channels;
}

void SoundClipCache::Clear() {
    for (auto& [key, clip] : m_Clips) {
        if (clip.chunk) {
            // For a resampled clip this frees just the chunk header; its samples belong to the
            // Clip and go when the map is cleared.
            Mix_FreeChunk(clip.chunk);
        }
    }
    m_Clips.clear();
}

SoundClipCache::Clip* SoundClipCache::Load(const std::string& file, std::string& error) {
    auto key = std::make_pair(file, 100);
    if (auto it = m_Clips.find(key); it != m_Clips.end()) {
        return &it->second;
    }
    // A failed decode leaves no entry behind, so the next request for the file tries again.
    Mix_Chunk* chunk = Mix_LoadWAV(file.c_str());
    if (!chunk) {
        error = "Can not decode sound file '" + file + "': " + Mix_GetError();
        return nullptr;
    }
    Clip& clip = m_Clips[key];
    clip.chunk = chunk;
    return &clip;
}

Mix_Chunk* SoundClipCache::Resample(const std::string& file, const Mix_Chunk& base,
                                    int hundredths) {
    const double pitch = hundredths / 100.0;
    const std::size_t channels = static_cast<std::size_t>(std::max(1, m_Channels));
    const std::size_t frames = base.alen / (sizeof(Sint16) * channels);
    // Higher pitch means fewer frames: 1000 frames at 150 hundredths give 666, and output frame 1
    // reads position 1.5, halfway between input frames 1 and 2. The minimum of 1 turns an empty
    // clip into one silent frame.
    const std::size_t outFrames =
        std::max<std::size_t>(1, static_cast<std::size_t>(static_cast<double>(frames) / pitch));
    std::vector<Sint16> in(frames * channels);
    if (!in.empty()) {
        std::memcpy(in.data(), base.abuf, in.size() * sizeof(Sint16));
    }
    std::vector<Sint16> out(outFrames * channels);
    for (std::size_t i = 0; i < outFrames && frames > 0; ++i) {
        // Linear interpolation is plenty for the small pitch shifts effects use.
        double pos = static_cast<double>(i) * pitch;
        std::size_t i0 = std::min(static_cast<std::size_t>(pos), frames - 1);
        std::size_t i1 = std::min(i0 + 1, frames - 1);
        double f = pos - static_cast<double>(i0);
        for (std::size_t c = 0; c < channels; ++c) {
            double a = in[i0 * channels + c], b = in[i1 * channels + c];
            out[i * channels + c] = static_cast<Sint16>(std::lround(a + (b - a) * f));
        }
    }
    Clip& clip = m_Clips[{file, hundredths}];
    clip.samples.resize(out.size() * sizeof(Sint16));
    std::memcpy(clip.samples.data(), out.data(), clip.samples.size());
    // The chunk borrows the clip's samples; map nodes never move, so the pointer stays valid.
    clip.chunk = Mix_QuickLoad_RAW(clip.samples.data(), static_cast<Uint32>(clip.samples.size()));
    if (!clip.chunk) {
        m_Clips.erase({file, hundredths});
        return nullptr;
    }
    return clip.chunk;
}

Mix_Chunk* SoundClipCache::Get(const std::filesystem::path& file, float pitch, std::string& error) {
    std::string name = file.string();
    Clip* base = Load(name, error);
    if (!base) {
        return nullptr;
    }
    // The key range is therefore 10 to 400, and 1.004 rounds to 100 and shares the recorded clip.
    pitch = std::clamp(pitch, 0.1f, 4.f);
    int hundredths = static_cast<int>(std::lround(pitch * 100.f));
    if (hundredths == 100) {
        return base->chunk;
    }
    if (m_Format != AUDIO_S16SYS) {
        if (!m_PitchWarned) {
            m_PitchWarned = true;
            Log::Warning("Sound pitch needs 16-bit audio; sounds play unpitched.");
        }
        return base->chunk;
    }
    if (auto it = m_Clips.find({name, hundredths}); it != m_Clips.end()) {
        return it->second.chunk;
    }
    Mix_Chunk* pitched = Resample(name, *base->chunk, hundredths);
    if (!pitched) {
        error = std::string("Can not resample sound file '") + name + "': " + Mix_GetError();
    }
    return pitched;
}

Mix_Chunk* SoundClipCache::MakeOffset(const Mix_Chunk& clip, float offsetSeconds) const {
    const std::size_t frameBytes =
        (SDL_AUDIO_BITSIZE(m_Format) / 8) * static_cast<std::size_t>(std::max(1, m_Channels));
    // Seconds are cut to whole frames before scaling to bytes, so channels never swap: 0.5 s at
    // 44100 Hz in 16-bit stereo is 22050 frames, or 88200 bytes.
    std::size_t offset =
        static_cast<std::size_t>(static_cast<double>(offsetSeconds) * m_Frequency) * frameBytes;
    if (offset >= clip.alen) {
        return nullptr;
    }
    return Mix_QuickLoad_RAW(clip.abuf + offset, static_cast<Uint32>(clip.alen - offset));
}

}  // namespace fw
