#include "framework/resource/ImageDecodePool.h"

#include "framework/resource/PngDecoder.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace fw {

SurfacePtr DecodeImageFile(const std::filesystem::path& file, const std::vector<Uint32>& formats,
                           std::string& error) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    if (!in && !in.eof()) {
        error = "the file cannot be read";
        return nullptr;
    }
    SurfacePtr surface;
    if (PngDecoder::Decode(bytes, surface) == PngDecoder::Result::Unsupported) {
        SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
        surface.reset(rw ? IMG_Load_RW(rw, 1) : nullptr);
    }
    if (!surface) {
        error = IMG_GetError();
        return nullptr;
    }
    // The format SDL_CreateTextureFromSurface would pick: the renderer's first one with (or
    // without) alpha as the picture has it. Pictures with a palette or a colour key keep their
    // own format and are converted when the texture is made, as SDL does.
    if (formats.empty() || surface->format->palette || SDL_HasColorKey(surface.get())) {
        return surface;
    }
    const bool needAlpha = surface->format->Amask != 0;
    Uint32 target = formats.front();
    for (Uint32 f : formats) {
        if (!SDL_ISPIXELFORMAT_FOURCC(f) && (SDL_ISPIXELFORMAT_ALPHA(f) != 0) == needAlpha) {
            target = f;
            break;
        }
    }
    if (target == surface->format->format || SDL_ISPIXELFORMAT_FOURCC(target)) {
        return surface;
    }
    SurfacePtr converted(SDL_ConvertSurfaceFormat(surface.get(), target, 0));
    if (!converted) {
        return surface;  // the texture's creation converts it instead
    }
    return converted;
}

ImageDecodePool::ImageDecodePool(int threads) : m_ThreadCount(std::max(1, threads)) {}

ImageDecodePool::~ImageDecodePool() {
    {
        std::lock_guard lock(m_Mutex);
        m_Stop = true;
        m_Queue.clear();
    }
    m_Wake.notify_all();
    for (std::thread& t : m_Threads) {
        t.join();
    }
}

void ImageDecodePool::SetFormats(std::vector<Uint32> formats) {
    std::lock_guard lock(m_Mutex);
    m_Formats = std::move(formats);
}

bool ImageDecodePool::Submit(const std::filesystem::path& file) {
    {
        std::lock_guard lock(m_Mutex);
        if (m_Stop || !m_Jobs.try_emplace(file.string()).second) {
            return false;
        }
        m_Jobs[file.string()].generation = m_Generation;
        m_Queue.push_back(file.string());
        ++m_Busy;
        if (m_Threads.empty()) {
#if defined(__GLIBC__)
            // glibc would give each worker a malloc arena of its own, and the pictures decoded
            // there and freed on the main thread would stay resident in it (about 12 MB in a
            // played session). One arena for the process: the workers allocate little else.
            mallopt(M_ARENA_MAX, 1);
#endif
            for (int i = 0; i < m_ThreadCount; ++i) {
                m_Threads.emplace_back([this] { Work(); });
            }
        }
    }
    m_Wake.notify_one();
    return true;
}

ImageDecodePool::TakeResult ImageDecodePool::Take(const std::filesystem::path& file,
                                                  SurfacePtr& surface, std::string& error,
                                                  bool waitIfQueued) {
    std::unique_lock lock(m_Mutex);
    auto it = m_Jobs.find(file.string());
    if (it == m_Jobs.end()) {
        return TakeResult::NotQueued;
    }
    if (it->second.state == Job::State::Queued && !waitIfQueued) {
        m_Queue.erase(std::remove(m_Queue.begin(), m_Queue.end(), it->first), m_Queue.end());
        m_Jobs.erase(it);
        --m_Busy;
        m_Done.notify_all();
        return TakeResult::NotQueued;
    }
    const std::string key = it->first;
    m_Done.wait(lock, [&] {
        auto found = m_Jobs.find(key);
        return found == m_Jobs.end() || found->second.state == Job::State::Done;
    });
    it = m_Jobs.find(key);
    if (it == m_Jobs.end()) {
        return TakeResult::NotQueued;  // cleared meanwhile
    }
    surface = std::move(it->second.surface);
    error = std::move(it->second.error);
    m_Jobs.erase(it);
    return surface ? TakeResult::Decoded : TakeResult::Failed;
}

std::size_t ImageDecodePool::Pending() const {
    std::lock_guard lock(m_Mutex);
    return m_Jobs.size();
}

void ImageDecodePool::Wait() {
    std::unique_lock lock(m_Mutex);
    m_Done.wait(lock, [this] { return m_Busy == 0; });
}

std::uint64_t ImageDecodePool::Decoded() const {
    std::lock_guard lock(m_Mutex);
    return m_Decoded;
}

void ImageDecodePool::Clear() {
    std::lock_guard lock(m_Mutex);
    m_Busy -= m_Queue.size();
    m_Queue.clear();
    ++m_Generation;
    for (auto it = m_Jobs.begin(); it != m_Jobs.end();) {
        // A decode under way keeps its entry until it ends; its result is then dropped.
        it = it->second.state == Job::State::Running ? std::next(it) : m_Jobs.erase(it);
    }
    m_Done.notify_all();
}

void ImageDecodePool::Work() {
    std::unique_lock lock(m_Mutex);
    for (;;) {
        m_Wake.wait(lock, [this] { return m_Stop || !m_Queue.empty(); });
        if (m_Stop) {
            lock.unlock();
            SDL_TLSCleanup();  // SDL's error text of this thread (not one SDL started)
            return;
        }
        const std::string file = std::move(m_Queue.front());
        m_Queue.pop_front();
        auto it = m_Jobs.find(file);
        if (it == m_Jobs.end()) {
            continue;
        }
        it->second.state = Job::State::Running;
        const std::uint64_t generation = it->second.generation;
        const std::vector<Uint32> formats = m_Formats;
        lock.unlock();
        std::string error;
        SurfacePtr surface = DecodeImageFile(file, formats, error);
        lock.lock();
        ++m_Decoded;
        --m_Busy;
        it = m_Jobs.find(file);
        if (it != m_Jobs.end()) {
            if (generation != m_Generation) {
                m_Jobs.erase(it);
            } else {
                it->second.state = Job::State::Done;
                it->second.surface = std::move(surface);
                it->second.error = std::move(error);
            }
        }
        m_Done.notify_all();
    }
}

}  // namespace fw
