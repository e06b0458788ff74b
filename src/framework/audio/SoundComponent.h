#pragma once

#include <any>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <SDL_mixer.h>

#include "framework/app/FrameTime.h"
#include "framework/audio/PlaySoundParams.h"
#include "framework/audio/SoundClipCache.h"
#include "framework/audio/SoundGroup.h"
#include "framework/core/Vector.h"
#include "framework/scene/Node.h"

namespace fw {

class App;
enum class PlaySoundErrorCode;

// Where a sound is in its life, as seen from its serial id.
enum class SoundState {
    None,     // unknown id, finished, stopped or refused
    Loading,  // requested, starts at the next sound update
    Playing,
    Paused,
    Stopping,  // fading out, then gone
};

// How the sound component opens the mixer. Defaults suit a phone-sized game.
struct SoundComponentDef {
    int frequency = 44100;     // samples per second
    int chunkSize = 1024;      // samples per mixing buffer
    int channels = 32;         // mixer channels to begin with (voices at once, all groups)
    int maxChannels = 128;     // channels may grow to this many when all are busy
    float panHalfWidth = 5.f;  // world units from the listener at which a positioned sound is
                               // fully left or right (half the container's width)
    float listenerX = 0.f;     // world x of the listener (the board's centre)
};

// All sound of the app: named groups with mute and volume, sounds addressed by serial id, voice
// caps, repeat gaps, fades, stereo pan from a position. Built on SDL_mixer chunks: every sound is
// decoded once into memory (cached by file) and played on a mixer channel, so sounds can
// cross-fade (a group with maxVoices 1 fades the old one out as the new one starts). A group
// marked streamed (music) plays through SDL_mixer's music stream instead, read from the file as
// it plays: one streamed voice at a time, which ends the one before.
//
// PlaySound returns a serial id at once (1, 2, 3, ...); the request starts at the next sound
// update (FrameStage::Logic, this frame when asked before it), higher params.priority first, so
// a burst of requests in one frame meets the caps and gaps in a sensible order. Fades and the
// end of finished voices are handled there too. SDL_mixer reports finished channels on its
// audio thread; the callback only records the channel and the update deals with it.
//
// Files: logical asset paths go through the resolver; a path ending in ".ogg" whose file does
// not exist falls back to the same stem with ".wav" (the build makes WAV files where it cannot
// encode Vorbis).
//
// When the audio device cannot be opened (no sound card, a bad driver name) the component logs
// one warning and runs silent: every call still works and tracks state; a sound that does not
// loop ends at the next update after it started, a looping one plays until stopped.
//
// One component drives the mixer at a time; a second one runs silent. Destroy it before the App.
class SoundComponent {
public:
    using Resolver = std::function<std::filesystem::path(std::string_view)>;

    SoundComponent(App& app, Resolver resolver, SoundComponentDef def = {});
    ~SoundComponent();
    SoundComponent(const SoundComponent&) = delete;
    SoundComponent& operator=(const SoundComponent&) = delete;

    // The device's output stops (every sound keeps its place) and goes on again; the app's
    // background and foreground do this by themselves.
    void SetDevicePaused(bool paused);
    bool DevicePaused() const { return m_DevicePaused; }

    // True when no audio device is open (silent mode).
    bool IsSilent() const { return !m_MixerOpen; }

    // Groups. AddSoundGroup returns false (and changes nothing) when the name exists.
    bool AddSoundGroup(const std::string& name, const SoundGroupDef& def = {});
    bool HasSoundGroup(std::string_view name) const { return GetSoundGroup(name) != nullptr; }
    SoundGroup* GetSoundGroup(std::string_view name) const;
    std::vector<SoundGroup*> GetAllSoundGroups() const;

    // Requests a sound; returns its serial id even when it will not play (an unknown group, a
    // missing file, a full group): PlaySoundFailureEventArgs then says why. priority orders
    // requests of one update after params.priority (music 20, sounds 30 in this game).
    int PlaySound(std::string_view assetPath, std::string_view groupName, int priority = 0,
                  const PlaySoundParams& params = {}, std::any userData = {});
    // As above, positioned at a world point (spatialBlend says how much that pans it).
    int PlaySound(std::string_view assetPath, std::string_view groupName, int priority,
                  const PlaySoundParams& params, Vec3 worldPosition, std::any userData = {});
    // As above, following a node's world position while it lives.
    int PlaySound(std::string_view assetPath, std::string_view groupName, int priority,
                  const PlaySoundParams& params, NodeRef bindingNode, std::any userData = {});

    // Stops a playing sound (fading out over fadeOutSeconds) or cancels a request. False when
    // the id is not playing, paused or loading.
    bool StopSound(int serialId, float fadeOutSeconds = 0.f);
    // Pause keeps the position; a loading sound starts paused. False when there is nothing to
    // pause or resume.
    bool PauseSound(int serialId);
    bool ResumeSound(int serialId);
    void StopAllLoadedSounds(float fadeOutSeconds = 0.f);
    void StopAllLoadingSounds();
    bool IsLoadingSound(int serialId) const;
    SoundState GetSoundState(int serialId) const;
    // Serial ids now playing or paused in a group (all groups when the name is empty).
    std::vector<int> GetPlayingSerialIds(std::string_view groupName = {}) const;

    // What the mixer is given for a voice now: volume 0..1 (group x sound x fade, 0 when
    // muted) and pan -1..1. 0 for ids that are not playing, paused or stopping.
    float GetEffectiveVolume(int serialId) const;
    float GetEffectivePan(int serialId) const;

    // Decodes the sound's file now (as recorded, pitch 1), so its first PlaySound finds it in the
    // cache. False when the file does not exist or cannot be decoded; true and nothing done
    // when silent.
    bool Preload(std::string_view assetPath);
    // Sound files decoded into memory so far (each file and pitch once).
    std::size_t DecodedClips() const { return m_Clips.Size(); }

    // World x of the listener for positioned sounds.
    void SetListenerX(float x) { m_Def.listenerX = x; }

    // Starts requests, applies fades and pans, retires finished voices. Registered on
    // FrameStage::Logic by the constructor.
    void Update(const FrameTime& t);

private:
    friend class SoundGroup;
    struct Voice {
        int serialId = 0;
        std::string assetName;
        SoundGroup* group = nullptr;
        int loadPriority = 0;
        PlaySoundParams params;
        std::any userData;
        SoundState state = SoundState::Loading;
        bool startPaused = false;
        bool positioned = false;
        Vec3 position;
        NodeRef binding;
        double requestTime = 0.0;  // real seconds
        int channel = -1;
        Mix_Chunk* ownedChunk = nullptr;  // a start-offset view of a cached clip
        Mix_Music* music = nullptr;       // a streamed voice's stream
        float fade = 1.f;                 // 0..1 volume factor
        float fadeSpeed = 0.f;            // change of fade per second; 0: steady
        bool stopWhenSilent = false;      // a fade-out ends the voice
        bool silentEnds = false;          // silent mode: a one-shot ends at the next update
        int lastVolume = -1;              // 0..128 as last given to the mixer
        int lastPan = 1000;               // -100..100 as last given to the mixer
    };

    int Request(std::string_view assetPath, std::string_view groupName, int priority,
                const PlaySoundParams& params, std::any userData, bool positioned, Vec3 position,
                NodeRef binding);
    void Start(Voice& voice, double now);
    // Fires the failure, logs (a warning once per asset when warn, else a debug line) and
    // forgets the voice.
    void Refuse(Voice& voice, PlaySoundErrorCode code, const std::string& message,
                bool warn = true);
    void Stop(Voice& voice, float fadeOutSeconds);
    // Halts the voice's channel and forgets it.
    void End(int serialId);
    void DrainFinishedChannels();
    int FreeChannel();
    std::filesystem::path ResolveFile(const std::string& assetName) const;
    std::filesystem::path FindFile(const std::string& assetName) const;
    void Apply(Voice& voice);
    float VolumeOf(const Voice& voice) const;
    float PanOf(const Voice& voice) const;
    void RefreshGroup(SoundGroup& group);
    int CountPlaying(const SoundGroup& group) const;

    App& m_App;
    Resolver m_Resolver;
    SoundComponentDef m_Def;
    int m_Stage = 0;
    bool m_DevicePaused = false;
    int m_BackgroundSlot = 0;  // the app's lifecycle: the device is silent in the background
    int m_ForegroundSlot = 0;
    bool m_AudioStarted = false;  // SDL audio subsystem
    bool m_MixerOpen = false;
    std::vector<std::unique_ptr<SoundGroup>> m_Groups;
    std::map<int, Voice> m_Voices;    // by serial id: loading, playing, paused, stopping
    std::vector<int> m_ChannelVoice;  // channel -> serial id (0: free)
    int m_StreamVoice = 0;            // serial id of the voice on the music stream (0: none)
    SoundClipCache m_Clips;
    std::set<std::string> m_Warned;  // assets whose load failure was logged
    mutable std::unordered_map<std::string, std::filesystem::path> m_ResolvedFiles;
    int m_NextSerialId = 1;
    double m_LastUpdate = -1.0;  // real seconds
};

}  // namespace fw
