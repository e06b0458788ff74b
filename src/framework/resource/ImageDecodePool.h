#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include <SDL_pixels.h>

#include "framework/render/ImageCheck.h"

namespace fw {

using SurfacePtr = ImageCheck::SurfacePtr;

// Reads an image file into a surface, converted to the pixel format a renderer would make its
// texture in (see TextureFormats), so making the texture is a plain copy. Null with error set
// when the file cannot be decoded. Safe on any thread once IMG_Init has run.
SurfacePtr DecodeImageFile(const std::filesystem::path& file, const std::vector<Uint32>& formats,
                           std::string& error);

// Decodes image files on worker threads ahead of use. Submit() queues a file; Take() hands its
// surface over once, waiting for a decode under way, and by default says "not queued" for a
// file no worker has started (the caller then decodes it at once instead of waiting behind
// others).
// Threads start with the first Submit and stop with the pool; surfaces nobody took are freed.
class ImageDecodePool {
public:
    explicit ImageDecodePool(int threads = 2);
    ~ImageDecodePool();
    ImageDecodePool(const ImageDecodePool&) = delete;
    ImageDecodePool& operator=(const ImageDecodePool&) = delete;

    // The formats decodes convert to (a renderer's texture formats, best first); empty keeps
    // the decoder's own format. Applies to files submitted after the call.
    void SetFormats(std::vector<Uint32> formats);
    // False when the file is queued or decoded already.
    bool Submit(const std::filesystem::path& file);
    // waitIfQueued: wait for a file no worker has started yet too (for a caller that asked for
    // it a frame ago and expects the workers to be on it).
    enum class TakeResult { NotQueued, Decoded, Failed };
    TakeResult Take(const std::filesystem::path& file, SurfacePtr& surface, std::string& error,
                    bool waitIfQueued = false);
    // Files queued or being decoded, and decoded ones not taken yet.
    std::size_t Pending() const;
    // Returns once no file is queued or being decoded.
    void Wait();
    // Drops every queued file and frees every surface not taken (decodes under way finish and
    // are dropped).
    void Clear();
    // Files the workers have decoded since the pool was made.
    std::uint64_t Decoded() const;

private:
    struct Job {
        enum class State { Queued, Running, Done } state = State::Queued;
        SurfacePtr surface;
        std::string error;
        std::uint64_t generation = 0;
    };
    void Work();

    int m_ThreadCount;
    mutable std::mutex m_Mutex;
    std::condition_variable m_Wake;  // workers: a file was queued, or stop
    std::condition_variable m_Done;  // takers: a decode finished
    std::size_t m_Busy = 0;          // files queued or being decoded
    std::deque<std::string> m_Queue;
    std::unordered_map<std::string, Job> m_Jobs;  // by file
    std::vector<Uint32> m_Formats;
    std::vector<std::thread> m_Threads;
    std::uint64_t m_Generation = 0;  // Clear() bumps it so late results are dropped
    std::uint64_t m_Decoded = 0;
    bool m_Stop = false;
};

}  // namespace fw
