/*
 * Turns sound requests into SDL_mixer playback, with one Voice per serial id kept in a map.
 * Request merely records a Voice as Loading; Update then retires finished voices, passes waiting
 * requests to Start in priority order, and steps fades and positions, sending the results to the
 * mixer through Apply. A voice that ends while the component runs gives back its channel, chunk or
 * stream in End. The finished-channel callback shares one mutex-guarded list with Update. Without
 * an open mixer the same states are tracked and the mixer calls are skipped.
 */
#include "framework/audio/SoundComponent.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "framework/app/App.h"
#include "framework/audio/PlaySoundFailureEventArgs.h"
#include "framework/audio/PlaySoundSuccessEventArgs.h"
#include "framework/log/Log.h"

namespace fw {

namespace {

// Channels SDL_mixer reported as finished, recorded on its audio thread.
struct FinishedChannels {
    std::mutex mutex;
    std::vector<int> channels;
};

// The constructor touches this list before it installs the callback, so the static is already
// built when the audio thread first reaches it.
FinishedChannels& Finished() {
    static FinishedChannels finished;
    return finished;
}

void OnChannelFinished(int channel) {
    // Audio thread, audio lock held: record only, never call back into the mixer.
    FinishedChannels& f = Finished();
    // The callback takes this mutex while the audio lock is held, so code holding the mutex must
    // not call the mixer: the two locks would be taken in opposite orders and could deadlock.
    std::lock_guard lock(f.mutex);
    f.channels.push_back(channel);
}

// SDL_mixer's state is global to the process. The owner is set only once the device is open, so a
// component that failed to open it does not block a later one.
const SoundComponent* s_MixerOwner = nullptr;

std::string Quote(std::string_view s) {
    return "'" + std::string(s) + "'";
}

bool IsLive(SoundState s) {
    return s == SoundState::Playing || s == SoundState::Paused || s == SoundState::Stopping;
}

}  // namespace

SoundComponent::SoundComponent(App& app, Resolver resolver, SoundComponentDef def)
    : m_App(app), m_Resolver(std::move(resolver)), m_Def(def) {
    // The stage and slots are registered before any audio call, so every early return below still
    // leaves a component whose requests are processed, just without sound.
    m_Stage = m_App.AddStage(FrameStage::Logic, "sound", [this](const FrameTime& t) { Update(t); });
    m_BackgroundSlot = m_App.OnBackground.Connect([this] { SetDevicePaused(true); });
    m_ForegroundSlot = m_App.OnForeground.Connect([this] { SetDevicePaused(false); });
    if (s_MixerOwner) {
        Log::Warning("Audio is in use by another sound component; this one runs without sound.");
        return;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warning(std::string("Can not start audio (") + SDL_GetError() +
                     "); running without sound.");
        return;
    }
    m_AudioStarted = true;
    if ((Mix_Init(MIX_INIT_OGG) & MIX_INIT_OGG) == 0) {
        Log::Info(std::string("Ogg Vorbis decoding is unavailable (") + Mix_GetError() +
                  "); WAV files still play.");
    }
    if (Mix_OpenAudio(m_Def.frequency, AUDIO_S16SYS, 2, m_Def.chunkSize) != 0) {
        Log::Warning(std::string("Can not open the audio device (") + Mix_GetError() +
                     "); running without sound.");
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        m_AudioStarted = false;
        return;
    }
    m_MixerOpen = true;
    s_MixerOwner = this;
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    // The device can open with other values than those asked for, and clip resampling and offsets
    // depend on the real ones.
    Mix_QuerySpec(&frequency, &format, &channels);
    m_Clips.SetFormat(frequency, format, channels);
    int count = Mix_AllocateChannels(std::max(1, m_Def.channels));
    // Serial ids start at 1, which leaves 0 free to mark a channel without a voice.
    m_ChannelVoice.assign(static_cast<std::size_t>(count), 0);
    {
        // The list is static and outlives any one component, so channels recorded under an earlier
        // owner are dropped before the callback goes in.
        std::lock_guard lock(Finished().mutex);
        Finished().channels.clear();
    }
    Mix_ChannelFinished(&OnChannelFinished);
    const char* driver = SDL_GetCurrentAudioDriver();
    Log::Info(std::string("Audio opened: ") + (driver ? driver : "?") + ", " +
              std::to_string(frequency) + " Hz, " + std::to_string(channels) + " channels.");
}

SoundComponent::~SoundComponent() {
    // The stage and slots hold lambdas that capture this, so they are removed before anything is
    // torn down.
    m_App.RemoveStage(m_Stage);
    m_App.OnBackground.Disconnect(m_BackgroundSlot);
    m_App.OnForeground.Disconnect(m_ForegroundSlot);
    if (m_MixerOpen) {
        // Halting a channel runs the finished callback, so it is removed first. From there the
        // order matters: playback stops, offset chunks are freed while the clips they borrow from
        // still exist, then the clips go, and the device closes last.
        Mix_ChannelFinished(nullptr);
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        for (auto& [id, voice] : m_Voices) {
            if (voice.ownedChunk) {
                Mix_FreeChunk(voice.ownedChunk);
            }
            if (voice.music) {
                Mix_FreeMusic(voice.music);
            }
        }
        m_Voices.clear();
        m_Clips.Clear();
        Mix_CloseAudio();
        Mix_Quit();
        s_MixerOwner = nullptr;
        std::lock_guard lock(Finished().mutex);
        Finished().channels.clear();
    }
    // Kept apart from the mixer flag because the subsystem can run without an open mixer; the
    // constructor resets it after undoing a failed open, so the subsystem is not quit twice.
    if (m_AudioStarted) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void SoundComponent::SetDevicePaused(bool paused) {
    m_DevicePaused = paused;
    if (m_MixerOpen) {
        SDL_PauseAudio(paused ? 1 : 0);
    }
}

bool SoundComponent::AddSoundGroup(const std::string& name, const SoundGroupDef& def) {
    if (HasSoundGroup(name)) {
        return false;
    }
    // Voices keep raw SoundGroup pointers. Each group has its own allocation, so those pointers
    // survive growth of the vector.
    m_Groups.push_back(std::make_unique<SoundGroup>(*this, name, def));
    return true;
}

SoundGroup* SoundComponent::GetSoundGroup(std::string_view name) const {
    for (const auto& g : m_Groups) {
        if (g->Name() == name) {
            return g.get();
        }
    }
    return nullptr;
}

std::vector<SoundGroup*> SoundComponent::GetAllSoundGroups() const {
    std::vector<SoundGroup*> out;
    for (const auto& g : m_Groups) {
        out.push_back(g.get());
    }
    return out;
}

int SoundComponent::PlaySound(std::string_view assetPath, std::string_view groupName, int priority,
                              const PlaySoundParams& params, std::any userData) {
    return Request(assetPath, groupName, priority, params, std::move(userData), false, {}, {});
}

int SoundComponent::PlaySound(std::string_view assetPath, std::string_view groupName, int priority,
                              const PlaySoundParams& params, Vec3 worldPosition,
                              std::any userData) {
    return Request(assetPath, groupName, priority, params, std::move(userData), true, worldPosition,
                   {});
}

int SoundComponent::PlaySound(std::string_view assetPath, std::string_view groupName, int priority,
                              const PlaySoundParams& params, NodeRef bindingNode,
                              std::any userData) {
    // If the node is already gone, the sound is placed at the listener's x, which makes its
    // spatial pan 0. Otherwise this position is a first value that Update refreshes from the node.
    Node* node = bindingNode.Get();
    return Request(assetPath, groupName, priority, params, std::move(userData), true,
                   node ? node->WorldPosition() : Vec3{m_Def.listenerX, 0.f}, bindingNode);
}

int SoundComponent::Request(std::string_view assetPath, std::string_view groupName, int priority,
                            const PlaySoundParams& params, std::any userData, bool positioned,
                            Vec3 position, NodeRef binding) {
    // The id is used up even when the group is unknown. No Voice is stored in that case, so
    // GetSoundState reports None for it.
    int serialId = m_NextSerialId++;
    SoundGroup* group = GetSoundGroup(groupName);
    if (!group) {
        std::string message = "Sound group " + Quote(groupName) + " does not exist.";
        Log::Warning(message);
        m_App.Event().Fire<PlaySoundFailureEventArgs>(
            this, serialId, std::string(assetPath), std::string(groupName),
            PlaySoundErrorCode::SoundGroupNotExist, message, std::move(userData));
        return serialId;
    }
    Voice voice;
    voice.serialId = serialId;
    voice.assetName = std::string(assetPath);
    voice.group = group;
    voice.loadPriority = priority;
    voice.params = params;
    voice.userData = std::move(userData);
    voice.positioned = positioned;
    voice.position = position;
    voice.binding = binding;
    voice.requestTime = m_App.Time().realTime;
    m_Voices.emplace(serialId, std::move(voice));
    return serialId;
}

bool SoundComponent::StopSound(int serialId, float fadeOutSeconds) {
    auto it = m_Voices.find(serialId);
    if (it == m_Voices.end()) {
        return false;
    }
    Stop(it->second, fadeOutSeconds);
    return true;
}

bool SoundComponent::PauseSound(int serialId) {
    auto it = m_Voices.find(serialId);
    if (it == m_Voices.end()) {
        return false;
    }
    Voice& v = it->second;
    // There is no channel to pause yet, so the wish is kept on the voice and Start honours it. A
    // voice that is fading out cannot be paused and gives false.
    if (v.state == SoundState::Loading) {
        v.startPaused = true;
        return true;
    }
    if (v.state != SoundState::Playing) {
        return false;
    }
    if (m_MixerOpen && v.channel >= 0) {
        Mix_Pause(v.channel);
    } else if (m_MixerOpen && v.music) {
        Mix_PauseMusic();
    }
    v.state = SoundState::Paused;
    return true;
}

bool SoundComponent::ResumeSound(int serialId) {
    auto it = m_Voices.find(serialId);
    if (it == m_Voices.end()) {
        return false;
    }
    Voice& v = it->second;
    // A loading voice that was not asked to start paused falls through to the Paused test and
    // returns false.
    if (v.state == SoundState::Loading && v.startPaused) {
        v.startPaused = false;
        return true;
    }
    if (v.state != SoundState::Paused) {
        return false;
    }
    if (m_MixerOpen && v.channel >= 0) {
        Mix_Resume(v.channel);
    } else if (m_MixerOpen && v.music) {
        Mix_ResumeMusic();
    }
    v.state = SoundState::Playing;
    return true;
}

void SoundComponent::StopAllLoadedSounds(float fadeOutSeconds) {
    // StopSound may erase from the map at once, which would invalidate the iterator, so the ids
    // are gathered first.
    std::vector<int> ids;
    for (const auto& [id, v] : m_Voices) {
        if (IsLive(v.state)) {
            ids.push_back(id);
        }
    }
    for (int id : ids) {
        StopSound(id, fadeOutSeconds);
    }
}

void SoundComponent::StopAllLoadingSounds() {
    for (auto it = m_Voices.begin(); it != m_Voices.end();) {
        // Plain erasure is enough here, since channels, chunks and streams are handed out by
        // Start. No failure event is fired for a request dropped this way.
        it = it->second.state == SoundState::Loading ? m_Voices.erase(it) : std::next(it);
    }
}

bool SoundComponent::IsLoadingSound(int serialId) const {
    return GetSoundState(serialId) == SoundState::Loading;
}

SoundState SoundComponent::GetSoundState(int serialId) const {
    auto it = m_Voices.find(serialId);
    return it == m_Voices.end() ? SoundState::None : it->second.state;
}

std::vector<int> SoundComponent::GetPlayingSerialIds(std::string_view groupName) const {
    std::vector<int> out;
    for (const auto& [id, v] : m_Voices) {
        if ((v.state == SoundState::Playing || v.state == SoundState::Paused) &&
            (groupName.empty() || v.group->Name() == groupName)) {
            out.push_back(id);
        }
    }
    return out;
}

// Voices that are fading out do not count. That lets a replaced voice finish its fade while its
// successor already holds the place under maxVoices.
int SoundComponent::CountPlaying(const SoundGroup& group) const {
    int n = 0;
    for (const auto& [id, v] : m_Voices) {
        if (v.group == &group &&
            (v.state == SoundState::Playing || v.state == SoundState::Paused)) {
            ++n;
        }
    }
    return n;
}

void SoundComponent::RefreshGroup(SoundGroup& group) {
    // Paused voices are covered too, which Update passes over. Loading ones have no channel or
    // stream yet, so Apply leaves them alone.
    for (auto& [id, v] : m_Voices) {
        if (v.group == &group) {
            Apply(v);
        }
    }
}

bool SoundComponent::Preload(std::string_view assetPath) {
    const std::filesystem::path file = ResolveFile(std::string(assetPath));
    if (file.empty()) {
        return false;
    }
    std::string error;
    return !m_MixerOpen || m_Clips.Get(file, 1.f, error) != nullptr;
}

std::filesystem::path SoundComponent::ResolveFile(const std::string& assetName) const {
    // Effects replay the same few files all game: a file found once is not looked up again.
    if (auto known = m_ResolvedFiles.find(assetName); known != m_ResolvedFiles.end()) {
        return known->second;
    }
    std::filesystem::path found = FindFile(assetName);
    // Only hits are remembered, so a file that is missing now is looked for again at the next
    // request.
    if (!found.empty()) {
        m_ResolvedFiles.emplace(assetName, found);
    }
    return found;
}

std::filesystem::path SoundComponent::FindFile(const std::string& assetName) const {
    std::filesystem::path path;
    // The resolver is supplied from outside and may throw; a standard exception is treated like a
    // missing file, so it does not break out of Update.
    try {
        path = m_Resolver ? m_Resolver(assetName) : std::filesystem::path(assetName);
    } catch (const std::exception& e) {
        Log::Warning("Can not resolve sound " + Quote(assetName) + ": " + e.what());
        return {};
    }
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) {
        return path;
    }
    if (path.extension() == ".ogg") {
        // The build writes WAV where it cannot encode Vorbis; same stem, other extension.
        std::filesystem::path wav = path;
        wav.replace_extension(".wav");
        if (std::filesystem::is_regular_file(wav, ec)) {
            return wav;
        }
    }
    return {};
}

void SoundComponent::Refuse(Voice& voice, PlaySoundErrorCode code, const std::string& message,
                            bool warn) {
    if (warn) {
        // A missing file (or a mixer out of channels) would otherwise warn on every merge.
        std::string key =
            code == PlaySoundErrorCode::SoundGroupHasNoAgent ? std::string() : voice.assetName;
        // Insertion succeeds once per key, so each asset warns a single time whatever the later
        // reason, and all failures to get or start a channel share one key between them.
        if (m_Warned.insert(key).second) {
            Log::Warning(message);
        }
    } else {
        Log::Debug(message);
    }
    m_App.Event().Fire<PlaySoundFailureEventArgs>(
        this, voice.serialId, voice.assetName, voice.group->Name(), code, message, voice.userData);
    // This erases the voice, so the reference is dead once Refuse returns and Start must return
    // right after calling it. The event is fired first because its arguments are read from the
    // voice.
    End(voice.serialId);
}

// The checks run in a fixed order: the repeat gap before any file is touched, then loading, then
// the voice cap. Loading before the cap means a sound that cannot be decoded never pushes out one
// that is playing.
void SoundComponent::Start(Voice& v, double now) {
    SoundGroup& group = *v.group;
    const SoundGroupDef& def = group.Def();
    if (def.minRepeatGap > 0.f) {
        auto last = group.m_LastStart.find(v.assetName);
        if (last != group.m_LastStart.end() && now - last->second < def.minRepeatGap) {
            Refuse(v, PlaySoundErrorCode::IgnoredDueToRepeatGap,
                   "Sound " + Quote(v.assetName) + " started in group " + Quote(group.Name()) +
                       " too recently.",
                   false);
            return;
        }
    }
    std::filesystem::path file = ResolveFile(v.assetName);
    if (file.empty()) {
        Refuse(v, PlaySoundErrorCode::LoadAssetFailure,
               "Can not load sound " + Quote(v.assetName) + ": the file does not exist.");
        return;
    }
    Mix_Chunk* clip = nullptr;
    Mix_Music* music = nullptr;
    // A streamed voice plays as recorded: params.pitch is passed to the clip cache alone.
    if (m_MixerOpen && def.streamed) {
        music = Mix_LoadMUS(file.string().c_str());
        if (!music) {
            Refuse(v, PlaySoundErrorCode::LoadAssetFailure,
                   "Can not load sound " + Quote(v.assetName) + ": " + Mix_GetError());
            return;
        }
    } else if (m_MixerOpen) {
        std::string error;
        clip = m_Clips.Get(file, v.params.pitch, error);
        if (!clip) {
            Refuse(v, PlaySoundErrorCode::LoadAssetFailure, error);
            return;
        }
    }
    // A maxVoices of 0 means no cap. The new voice is still Loading here, so it is neither counted
    // nor picked as its own victim.
    if (def.maxVoices > 0 && CountPlaying(group) >= def.maxVoices) {
        // The lowest priority goes first; among equals the oldest (ids grow with time).
        Voice* victim = nullptr;
        for (auto& [id, other] : m_Voices) {
            if (other.group == &group &&
                (other.state == SoundState::Playing || other.state == SoundState::Paused) &&
                (!victim || other.params.priority < victim->params.priority)) {
                victim = &other;
            }
        }
        // With ids 4, 6 and 9 at priorities 5, 3 and 3, the victim is 6. A newcomer of priority 4
        // replaces it, one of priority 2 is refused, and one of priority 3 gets in unless the
        // group protects equals.
        bool replace = victim && (v.params.priority > victim->params.priority ||
                                  (v.params.priority == victim->params.priority &&
                                   !def.avoidBeingReplacedBySamePriority));
        if (!replace) {
            // The stream has not been stored on the voice yet, so End would not find it and it has
            // to be freed here.
            if (music) {
                Mix_FreeMusic(music);
            }
            Refuse(v, PlaySoundErrorCode::IgnoredDueToLowPriority,
                   "Sound group " + Quote(group.Name()) + " is full; " + Quote(v.assetName) +
                       " is not played.",
                   false);
            return;
        }
        // With a fade time, a playing victim moves to Stopping and keeps its channel while the new
        // voice takes another, which gives the cross-fade. Map nodes stay put, so v remains valid
        // even if the victim is erased.
        Stop(*victim, def.replaceFadeOutSeconds);
    }

    // A fade-in of 0.5 s gives a speed of 2 per second. The fade pass later in the same Update
    // already takes the first step.
    if (v.params.fadeInSeconds > 0.f) {
        v.fade = 0.f;
        v.fadeSpeed = 1.f / v.params.fadeInSeconds;
    } else {
        v.fade = 1.f;
        v.fadeSpeed = 0.f;
    }
    if (music) {
        // End is used rather than Stop, so a track that has just begun its replacement fade is cut
        // as well.
        if (m_StreamVoice != 0) {
            End(m_StreamVoice);  // the stream plays one track at a time
        }
        v.music = music;
        // Set before Apply, which sends music volume only for the voice that owns the stream, and
        // before the play call, so that a refusal lets End halt and free the track.
        m_StreamVoice = v.serialId;
        v.lastVolume = -1;
        Apply(v);  // volume before the first sample
        // The two play calls count differently: for music 1 means play once, while for a channel
        // below 0 means no repeats.
        if (Mix_PlayMusic(music, v.params.loop ? -1 : 1) < 0) {
            Refuse(v, PlaySoundErrorCode::SoundGroupHasNoAgent,
                   "Can not play sound " + Quote(v.assetName) + ": " + Mix_GetError());
            return;
        }
        // Seeking acts on the music that is playing, so it has to follow the play call; the same
        // holds for pausing.
        if (v.params.time > 0.f) {
            Mix_SetMusicPosition(v.params.time);
        }
        if (v.startPaused) {
            Mix_PauseMusic();
        }
    } else if (m_MixerOpen) {
        Mix_Chunk* play = clip;
        if (v.params.time > 0.f) {
            // The start time is given in seconds of the recording, while the resampled clip is
            // shorter or longer by the pitch: second 4 at pitch 2 lies 2 s into the clip. The
            // limits match those in SoundClipCache::Get.
            float pitch = std::clamp(v.params.pitch, 0.1f, 4.f);
            v.ownedChunk = m_Clips.MakeOffset(*clip, v.params.time / pitch);
            if (!v.ownedChunk) {
                Refuse(v, PlaySoundErrorCode::LoadAssetFailure,
                       "Sound " + Quote(v.assetName) + " is shorter than its start time.", false);
                return;
            }
            play = v.ownedChunk;
        }
        int channel = FreeChannel();
        // The offset chunk is already stored on the voice, so the End inside Refuse frees it.
        if (channel < 0) {
            Refuse(v, PlaySoundErrorCode::SoundGroupHasNoAgent,
                   "No mixer channel is free for sound " + Quote(v.assetName) + ".");
            return;
        }
        v.channel = channel;
        m_ChannelVoice[static_cast<std::size_t>(channel)] = v.serialId;
        // A channel keeps the volume of its last voice but loses its panning effect when it
        // finishes. Both remembered values are set outside their valid ranges so that Apply sends
        // volume and pan afresh.
        v.lastVolume = -1;
        v.lastPan = 1000;
        Apply(v);  // volume and pan before the first sample
        if (Mix_PlayChannel(channel, play, v.params.loop ? -1 : 0) < 0) {
            Refuse(v, PlaySoundErrorCode::SoundGroupHasNoAgent,
                   "Can not play sound " + Quote(v.assetName) + ": " + Mix_GetError());
            return;
        }
        if (v.startPaused) {
            Mix_Pause(channel);
        }
    } else {
        v.silentEnds = !v.params.loop;
    }
    v.state = v.startPaused ? SoundState::Paused : SoundState::Playing;
    // Written only for sounds that really start, so refused requests do not extend the gap: with a
    // gap of 0.1 s and a start at 10.00, a request at 10.05 is refused and one at 10.12 plays.
    group.m_LastStart[v.assetName] = now;
    m_App.Event().Fire<PlaySoundSuccessEventArgs>(this, v.serialId, v.assetName, group.Name(),
                                                  static_cast<float>(now - v.requestTime),
                                                  v.userData);
}

void SoundComponent::Stop(Voice& v, float fadeOutSeconds) {
    // Only voices whose fade Update advances may fade out; a paused one would never reach zero, so
    // it ends at once, as does one already at zero. The speed starts from the current level: at
    // fade 0.5 over 2 s it is -0.25 per second, which avoids a jump when a fade-in is cut short.
    if (fadeOutSeconds > 0.f &&
        (v.state == SoundState::Playing || v.state == SoundState::Stopping) && v.fade > 0.f) {
        v.state = SoundState::Stopping;
        v.stopWhenSilent = true;
        v.fadeSpeed = -v.fade / fadeOutSeconds;
        return;
    }
    End(v.serialId);
}

void SoundComponent::End(int serialId) {
    auto it = m_Voices.find(serialId);
    // An unknown id is ignored, so callers may pass ids whose voice has already gone.
    if (it == m_Voices.end()) {
        return;
    }
    Voice& v = it->second;
    if (m_MixerOpen && v.channel >= 0) {
        auto ch = static_cast<std::size_t>(v.channel);
        if (ch < m_ChannelVoice.size() && m_ChannelVoice[ch] == serialId) {
            // The slot is cleared before the halt because halting records the channel as finished;
            // the next drain then finds 0 there, or a newer voice, and does not end the wrong one.
            m_ChannelVoice[ch] = 0;
            Mix_HaltChannel(v.channel);
        }
    }
    if (v.ownedChunk) {
        Mix_FreeChunk(v.ownedChunk);  // after the halt: nothing plays it any more
    }
    if (v.music) {
        // The track is halted before it is freed, and the owner id is cleared so that the next
        // streamed voice does not try to end this one again.
        if (m_StreamVoice == serialId) {
            m_StreamVoice = 0;
            Mix_HaltMusic();
        }
        Mix_FreeMusic(v.music);
    }
    m_Voices.erase(it);
}

void SoundComponent::DrainFinishedChannels() {
    if (!m_MixerOpen) {
        return;
    }
    // The stream reports no channel: a track that is no longer playing (nor paused) has ended.
    if (m_StreamVoice != 0 && Mix_PlayingMusic() == 0) {
        End(m_StreamVoice);
    }
    std::vector<int> channels;
    {
        // The list is swapped out and the lock released before any End call. Halting a channel
        // runs the callback on this thread, and the callback locks the same mutex.
        std::lock_guard lock(Finished().mutex);
        channels.swap(Finished().channels);
    }
    for (int ch : channels) {
        // The channel may have been given to a new voice since; only a silent one has ended.
        if (ch >= 0 && static_cast<std::size_t>(ch) < m_ChannelVoice.size() &&
            m_ChannelVoice[static_cast<std::size_t>(ch)] != 0 && Mix_Playing(ch) == 0) {
            End(m_ChannelVoice[static_cast<std::size_t>(ch)]);
        }
    }
}

int SoundComponent::FreeChannel() {
    const int count = static_cast<int>(m_ChannelVoice.size());
    for (int ch = 0; ch < count; ++ch) {
        // A paused channel still counts as playing, so a paused voice keeps its channel.
        if (Mix_Playing(ch) == 0) {
            // A voice that finished before its callback was handled still holds the channel.
            if (int old = m_ChannelVoice[static_cast<std::size_t>(ch)]) {
                End(old);
            }
            return ch;
        }
    }
    if (count >= m_Def.maxChannels) {
        return -1;
    }
    // Doubling takes the default 32 channels to 64 and then 128, after which requests are refused.
    // The first added channel has the old count as its index, hence the return value.
    int grown = Mix_AllocateChannels(std::min(std::max(count * 2, count + 1), m_Def.maxChannels));
    if (grown <= count) {
        return -1;
    }
    m_ChannelVoice.resize(static_cast<std::size_t>(grown), 0);
    return count;
}

// The factors multiply: group 0.5, sound 0.8 and fade 0.5 give 0.2, which Apply rounds to 26 of
// 128.
float SoundComponent::VolumeOf(const Voice& v) const {
    const SoundGroup& group = *v.group;
    if (group.Mute() || v.params.muteInSoundGroup) {
        return 0.f;
    }
    return group.Volume() * std::clamp(v.params.volumeInSoundGroup, 0.f, 1.f) *
           std::clamp(v.fade, 0.f, 1.f);
}

// The blend moves from the fixed pan to the positional one. With the listener at 0 and a half
// width of 5, a sound at x 2.5 has spatial pan 0.5; at blend 0.5 and no fixed pan the result is
// 0.25. A sound without a position counts as centred.
float SoundComponent::PanOf(const Voice& v) const {
    float blend = std::clamp(v.params.spatialBlend, 0.f, 1.f);
    float spatial = 0.f;
    if (blend > 0.f && v.positioned && m_Def.panHalfWidth > 0.f) {
        spatial = std::clamp((v.position.x - m_Def.listenerX) / m_Def.panHalfWidth, -1.f, 1.f);
    }
    return std::clamp(v.params.panStereo, -1.f, 1.f) * (1.f - blend) + spatial * blend;
}

float SoundComponent::GetEffectiveVolume(int serialId) const {
    auto it = m_Voices.find(serialId);
    // Computed from the voice rather than read from the mixer, so it gives the same answer in
    // silent mode.
    return it != m_Voices.end() && IsLive(it->second.state) ? VolumeOf(it->second) : 0.f;
}

float SoundComponent::GetEffectivePan(int serialId) const {
    auto it = m_Voices.find(serialId);
    return it != m_Voices.end() && IsLive(it->second.state) ? PanOf(it->second) : 0.f;
}

void SoundComponent::Apply(Voice& v) {
    // The stream takes a volume but no pan, so this branch returns before the panning code. In
    // both branches the mixer is called only when the rounded value has changed.
    if (m_MixerOpen && v.music && m_StreamVoice == v.serialId) {
        int mix = static_cast<int>(std::lround(VolumeOf(v) * MIX_MAX_VOLUME));
        if (mix != v.lastVolume) {
            Mix_VolumeMusic(mix);
            v.lastVolume = mix;
        }
        return;
    }
    if (!m_MixerOpen || v.channel < 0) {
        return;
    }
    int mix = static_cast<int>(std::lround(VolumeOf(v) * MIX_MAX_VOLUME));
    if (mix != v.lastVolume) {
        Mix_Volume(v.channel, mix);
        v.lastVolume = mix;
    }
    int pan100 = static_cast<int>(std::lround(PanOf(v) * 100.f));
    if (pan100 != v.lastPan) {
        // Balance: the far side is turned down, the near side stays full.
        auto left = static_cast<Uint8>(pan100 > 0 ? 255 * (100 - pan100) / 100 : 255);
        auto right = static_cast<Uint8>(pan100 < 0 ? 255 * (100 + pan100) / 100 : 255);
        Mix_SetPanning(v.channel, left, right);
        v.lastPan = pan100;
    }
}

void SoundComponent::Update(const FrameTime& t) {
    const double now = t.realTime;
    // The first update has no earlier time to compare with and uses a step of 0. After a long gap
    // the step is large, and the limits in the fade pass simply finish the fade.
    const float dt = m_LastUpdate < 0.0 ? 0.f : static_cast<float>(now - m_LastUpdate);
    m_LastUpdate = now;

    // Finished voices are retired before requests start, so their channels and their places under
    // maxVoices are free in this same update.
    DrainFinishedChannels();
    if (!m_MixerOpen) {
        // This runs before new requests start, so a one-shot stays Playing until the following
        // update instead of ending in the one that started it.
        std::vector<int> done;
        for (const auto& [id, v] : m_Voices) {
            if (v.silentEnds && v.state == SoundState::Playing) {
                done.push_back(id);
            }
        }
        for (int id : done) {
            End(id);
        }
    }

    std::vector<const Voice*> pending;
    for (const auto& [id, v] : m_Voices) {
        if (v.state == SoundState::Loading) {
            pending.push_back(&v);
        }
    }
    // Ties on both priorities keep the map's order, which is the order of the requests.
    std::stable_sort(pending.begin(), pending.end(), [](const Voice* a, const Voice* b) {
        if (a->params.priority != b->params.priority) {
            return a->params.priority > b->params.priority;
        }
        return a->loadPriority > b->loadPriority;
    });
    // Ids are kept instead of pointers because Start can erase voices. A request made while this
    // list is worked through is not on it and waits for the next update.
    std::vector<int> order;
    for (const Voice* v : pending) {
        order.push_back(v->serialId);
    }
    for (int id : order) {
        // Look it up again: starting one request may have stopped another voice.
        auto it = m_Voices.find(id);
        if (it != m_Voices.end() && it->second.state == SoundState::Loading) {
            Start(it->second, now);
        }
    }

    std::vector<int> faded;
    for (auto& [id, v] : m_Voices) {
        // Paused voices are skipped, so a fade-in that was under way goes on from the same level
        // after resuming.
        if (v.state != SoundState::Playing && v.state != SoundState::Stopping) {
            continue;
        }
        if (v.fadeSpeed != 0.f) {
            v.fade += v.fadeSpeed * dt;
            if (v.fadeSpeed > 0.f && v.fade >= 1.f) {
                v.fade = 1.f;
                v.fadeSpeed = 0.f;
            } else if (v.fadeSpeed < 0.f && v.fade <= 0.f) {
                v.fade = 0.f;
                v.fadeSpeed = 0.f;
                if (v.stopWhenSilent) {
                    // The voice is ended after the loop, since erasing it here would invalidate
                    // the iterator.
                    faded.push_back(id);
                }
            }
        }
        // When the node is gone, the last known position stays in use.
        if (Node* node = v.binding.Get()) {
            v.position = node->WorldPosition();
        }
        Apply(v);
    }
    for (int id : faded) {
        End(id);
    }
}

}  // namespace fw
