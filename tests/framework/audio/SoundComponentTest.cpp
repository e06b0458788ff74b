/*
 * Plays generated WAV clips through fw::SoundComponent inside a headless App and checks voices,
 * groups, priorities, fades, panning and failure reports. PlaySound only queues a request and
 * returns its serial id; the next frame starts or refuses it, and the success or failure event
 * reaches the recorder one frame later. That is why tests run one frame before asking for a state
 * and two before looking at events. The component is created on first use, so a test can prepare
 * its surroundings first.
 */
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "framework/app/App.h"
#include "framework/audio/PlaySoundFailureEventArgs.h"
#include "framework/audio/PlaySoundSuccessEventArgs.h"
#include "framework/audio/SoundComponent.h"
#include "framework/log/Log.h"
#include "framework/scene/Node.h"
#include "support/TempDir.h"

namespace {

// A mono 16-bit PCM WAV file with a quiet sine tone.
void WriteWav(const std::filesystem::path& file, float seconds) {
    std::filesystem::create_directories(file.parent_path());
    const std::uint32_t rate = 22050;
    // One second gives 22050 frames, and at two bytes each 44100 bytes of sample data.
    const auto frames = static_cast<std::uint32_t>(seconds * rate);
    std::vector<std::int16_t> samples(frames);
    for (std::uint32_t i = 0; i < frames; ++i) {
        samples[i] = static_cast<std::int16_t>(3000 * std::sin(i * 2 * 3.14159265 * 440 / rate));
    }
    std::ofstream out(file, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const std::uint32_t bytes = frames * 2;
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first eight bytes: 44 header bytes minus 8 is 36, plus the
    // samples.
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(rate);
    // Bytes per second, then bytes per frame, then bits per sample; all three must agree with
    // 16-bit mono or a reader would misjudge the clip's length.
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    out.write(reinterpret_cast<const char*>(samples.data()), bytes);
}

// Records the events a test receives. Entries at the same index in the paired lists belong to the
// same event.
struct Events {
    std::vector<int> started;
    std::vector<std::any> startedData;
    std::vector<std::pair<int, fw::PlaySoundErrorCode>> failed;
    std::vector<std::string> failedMessages;
    void OnSuccess(fw::EventSender, const fw::PlaySoundSuccessEventArgs& e) {
        started.push_back(e.SerialId());
        startedData.push_back(e.UserData());
    }
    void OnFailure(fw::EventSender, const fw::PlaySoundFailureEventArgs& e) {
        failed.emplace_back(e.SerialId(), e.ErrorCode());
        failedMessages.push_back(e.ErrorMessage());
    }
};

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        fw::AppOptions o;
        o.headless = true;
        o.dataDir = (m_Dir.Path() / "data").string();
        o.assetDir = m_Dir.Path().string();
        o.windowWidth = 90;
        o.windowHeight = 160;
        o.seed = 1;
        m_App = std::make_unique<fw::App>(o);
        m_App->Init();
        // Logical names end in .ogg; the files on disk are WAV (the fallback under test).
        WriteWav(m_Dir.Path() / "Sounds" / "pop.wav", 1.f);
        WriteWav(m_Dir.Path() / "Sounds" / "drop.wav", 1.f);
        WriteWav(m_Dir.Path() / "Music" / "a.wav", 1.f);
        WriteWav(m_Dir.Path() / "Music" / "b.wav", 1.f);
        // The subscription keeps the recorder's address, so m_Events has to stay in place while
        // the app can still deliver events.
        m_App->Event().Subscribe(fw::PlaySoundSuccessEventArgs::EventId(), &m_Events,
                                 &Events::OnSuccess);
        m_App->Event().Subscribe(fw::PlaySoundFailureEventArgs::EventId(), &m_Events,
                                 &Events::OnFailure);
    }
    void TearDown() override {
        // The sound component was built on the app, so it has to go first. Dropping both here also
        // happens while the recorder they report to still exists.
        m_Sound.reset();
        m_App.reset();
    }
    // Creates the component on the first call and returns the same one afterwards. Resetting
    // m_Sound makes the next call build a new one, with no groups and serial ids from 1.
    fw::SoundComponent& Sound() {
        if (!m_Sound) {
            // The resolver captures this copy by value, so it stays valid after the function
            // returns.
            auto root = m_Dir.Path();
            m_Sound = std::make_unique<fw::SoundComponent>(
                *m_App, [root](std::string_view logical) { return root / logical; });
        }
        return *m_Sound;
    }
    // Looping voices cannot run out by themselves, so a voice that disappears was stopped,
    // replaced or refused.
    static fw::PlaySoundParams Loop(int priority = 0) {
        fw::PlaySoundParams p;
        p.loop = true;
        p.priority = priority;
        return p;
    }

    fwtest::TempDir m_Dir;
    std::unique_ptr<fw::App> m_App;
    std::unique_ptr<fw::SoundComponent> m_Sound;
    Events m_Events;
};

TEST_F(SoundTest, SerialIdsStartAtOneAndRequestsStartAtTheNextUpdate) {
    auto& s = Sound();
    s.AddSoundGroup("Sound");
    int a = s.PlaySound("Sounds/pop.ogg", "Sound", 30, Loop(), std::string("first"));
    int b = s.PlaySound("Sounds/drop.ogg", "Sound", 30, Loop());
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    // Nothing has been started yet; the request is counted as loading until the next frame handles
    // it.
    EXPECT_TRUE(s.IsLoadingSound(a));
    m_App->RunFrames(1);
    EXPECT_FALSE(s.IsLoadingSound(a));
    EXPECT_EQ(s.GetSoundState(a), fw::SoundState::Playing);
    EXPECT_EQ(s.GetSoundState(b), fw::SoundState::Playing);
    m_App->RunFrames(1);  // the success events are delivered at the next Events stage
    ASSERT_EQ(m_Events.started, (std::vector<int>{1, 2}));
    EXPECT_EQ(std::any_cast<std::string>(m_Events.startedData[0]), "first");
    EXPECT_EQ(s.PlaySound("Sounds/pop.ogg", "Sound"), 3);
}

TEST_F(SoundTest, GroupMuteAndVolumeReachPlayingVoices) {
    auto& s = Sound();
    s.AddSoundGroup("Sound");
    // A second group of the same name is refused and the first one stays.
    EXPECT_FALSE(s.AddSoundGroup("Sound"));
    fw::SoundGroup* g = s.GetSoundGroup("Sound");
    ASSERT_NE(g, nullptr);
    fw::PlaySoundParams p = Loop();
    p.volumeInSoundGroup = 0.5f;
    int id = s.PlaySound("Sounds/pop.ogg", "Sound", 30, p);
    m_App->RunFrames(1);
    // The effective volume is the sound's own volume times the group's: 0.5 * 1 here, then 0.5 *
    // 0.5 = 0.25.
    EXPECT_FLOAT_EQ(s.GetEffectiveVolume(id), 0.5f);
    g->SetVolume(0.5f);
    EXPECT_FLOAT_EQ(s.GetEffectiveVolume(id), 0.25f);
    g->SetMute(true);
    EXPECT_TRUE(g->Mute());
    EXPECT_FLOAT_EQ(s.GetEffectiveVolume(id), 0.f);
    EXPECT_EQ(s.GetSoundState(id), fw::SoundState::Playing);  // muted, not stopped
    g->SetMute(false);
    // Values above 1 are clamped, so the voice returns to its own 0.5.
    g->SetVolume(3.f);
    EXPECT_FLOAT_EQ(g->Volume(), 1.f);
    EXPECT_FLOAT_EQ(s.GetEffectiveVolume(id), 0.5f);
    p.muteInSoundGroup = true;
    int quiet = s.PlaySound("Sounds/drop.ogg", "Sound", 30, p);
    m_App->RunFrames(1);
    EXPECT_FLOAT_EQ(s.GetEffectiveVolume(quiet), 0.f);
}

TEST_F(SoundTest, FullGroupGivesUpItsLowestPriorityVoiceOrRefuses) {
    struct Case {
        bool avoidSame;
        int newPriority;
        bool replaces;
    };
    // Two voices of priority 1 and 5 fill the group. Priority 0 is too low to replace either;
    // priority 1 takes the equal voice only while avoidSame is off; with it on, 3 is needed to
    // beat the 1.
    for (Case c :
         {Case{false, 0, false}, Case{false, 1, true}, Case{true, 1, false}, Case{true, 3, true}}) {
        SCOPED_TRACE("avoidSame " + std::to_string(c.avoidSame) + ", priority " +
                     std::to_string(c.newPriority));
        // Each case needs an unused group name and an empty record, since the failure count below
        // is exact.
        m_Sound.reset();
        m_Events = {};
        auto& s = Sound();
        fw::SoundGroupDef def;
        def.maxVoices = 2;
        def.avoidBeingReplacedBySamePriority = c.avoidSame;
        // Without a fade the replaced voice is gone at once, so its state reads None and not
        // Stopping.
        def.replaceFadeOutSeconds = 0.f;
        s.AddSoundGroup("Sound", def);
        int low = s.PlaySound("Sounds/pop.ogg", "Sound", 30, Loop(1));
        int high = s.PlaySound("Sounds/drop.ogg", "Sound", 30, Loop(5));
        m_App->RunFrames(1);
        int extra = s.PlaySound("Sounds/pop.ogg", "Sound", 30, Loop(c.newPriority));
        // The first frame starts or refuses the request and the second delivers the failure event.
        m_App->RunFrames(2);
        EXPECT_EQ(s.GetSoundGroup("Sound")->PlayingCount(), 2);
        EXPECT_EQ(s.GetSoundState(high), fw::SoundState::Playing);
        if (c.replaces) {
            EXPECT_EQ(s.GetSoundState(low), fw::SoundState::None);
            EXPECT_EQ(s.GetSoundState(extra), fw::SoundState::Playing);
        } else {
            EXPECT_EQ(s.GetSoundState(low), fw::SoundState::Playing);
            EXPECT_EQ(s.GetSoundState(extra), fw::SoundState::None);
            ASSERT_EQ(m_Events.failed.size(), 1u);
            EXPECT_EQ(m_Events.failed[0].first, extra);
            EXPECT_EQ(m_Events.failed[0].second, fw::PlaySoundErrorCode::IgnoredDueToLowPriority);
        }
    }
}

TEST_F(SoundTest, BurstInOneFrameMeetsTheCapInPriorityOrder) {
    auto& s = Sound();
    fw::SoundGroupDef def;
    def.maxVoices = 1;
    def.avoidBeingReplacedBySamePriority = true;
    s.AddSoundGroup("Sound", def);
    // Both requests wait for the same frame, which serves them by priority, so the one voice is
    // not given to the earlier caller first.
    int first = s.PlaySound("Sounds/pop.ogg", "Sound", 30, Loop(1));
    int best = s.PlaySound("Sounds/drop.ogg", "Sound", 30, Loop(9));
    m_App->RunFrames(1);
    // The later request with the higher priority got the voice, not the earlier one.
    EXPECT_EQ(s.GetSoundState(best), fw::SoundState::Playing);
    EXPECT_EQ(s.GetSoundState(first), fw::SoundState::None);
}

TEST_F(SoundTest, RepeatGapKeepsABurstOfOneAssetToOneVoice) {
    auto& s = Sound();
    fw::SoundGroupDef def;
    def.minRepeatGap = 0.1f;
    s.AddSoundGroup("Sound", def);
    std::vector<int> pops;
    for (int i = 0; i < 10; ++i) {
        pops.push_back(s.PlaySound("Sounds/pop.ogg", "Sound", 30, Loop()));
    }
    int other = s.PlaySound("Sounds/drop.ogg", "Sound", 30, Loop());
    m_App->RunFrames(1);
    // The gap is kept per asset: the first pop plays, the nine after it are refused, and the other
    // clip is not affected.
    EXPECT_EQ(s.GetPlayingSerialIds("Sound"), (std::vector<int>{pops[0], other}));
    m_App->RunFrames(1);
    EXPECT_EQ(m_Events.failed.size(), 9u);
    for (const auto& [id, code] : m_Events.failed) {
        EXPECT_EQ(code, fw::PlaySoundErrorCode::IgnoredDueToRepeatGap);
    }
    // Still inside the gap one frame later; outside it after a tenth of a second.
    int early = s.PlaySound("Sounds/pop.ogg", "Sound", 30, Loop());
    m_App->RunFrames(1);
    // This request is handled two frames after the first pop, about 0.03 s, which is well inside
    // the 0.1 s gap.
    EXPECT_EQ(s.GetSoundState(early), fw::SoundState::None);
    // The next request is handled nine frames after the first pop, 0.15 s, and so is allowed.
    m_App->RunFrames(6);
    int later = s.PlaySound("Sounds/pop.ogg", "Sound", 30, Loop());
    m_App->RunFrames(1);
    EXPECT_EQ(s.GetSoundState(later), fw::SoundState::Playing);
}

TEST_F(SoundTest, StopPauseAndResumeById) {
    auto& s = Sound();
    s.AddSoundGroup("Sound");
    int a = s.PlaySound("Sounds/pop.ogg", "Sound", 30, Loop());
    int b = s.PlaySound("Sounds/drop.ogg", "Sound", 30, Loop());
    m_App->RunFrames(1);

    // Pause, resume and stop return whether they changed anything, so repeating a call gives
    // false.
    EXPECT_TRUE(s.PauseSound(a));
    EXPECT_EQ(s.GetSoundState(a), fw::SoundState::Paused);
    EXPECT_FALSE(s.PauseSound(a));
    EXPECT_TRUE(s.ResumeSound(a));
    EXPECT_EQ(s.GetSoundState(a), fw::SoundState::Playing);
    EXPECT_FALSE(s.ResumeSound(a));

    EXPECT_TRUE(s.StopSound(a));
    EXPECT_EQ(s.GetSoundState(a), fw::SoundState::None);
    EXPECT_FALSE(s.StopSound(a));
    EXPECT_EQ(s.GetSoundState(b), fw::SoundState::Playing);

    // A fade-out keeps the voice until it is silent.
    EXPECT_TRUE(s.StopSound(b, 0.25f));
    EXPECT_EQ(s.GetSoundState(b), fw::SoundState::Stopping);
    // Five frames are a third of the 0.25 s fade, so the volume lies strictly between full and
    // silent. The 20 frames that follow pass its end at frame 15.
    m_App->RunFrames(5);
    EXPECT_GT(s.GetEffectiveVolume(b), 0.f);
    EXPECT_LT(s.GetEffectiveVolume(b), 1.f);
    m_App->RunFrames(20);
    EXPECT_EQ(s.GetSoundState(b), fw::SoundState::None);

    // Requests can be paused or cancelled before they start.
    int c = s.PlaySound("Sounds/pop.ogg", "Sound", 30, Loop());
    EXPECT_TRUE(s.PauseSound(c));
    int d = s.PlaySound("Sounds/drop.ogg", "Sound", 30, Loop());
    EXPECT_TRUE(s.StopSound(d));
    m_App->RunFrames(1);
    // The early pause was remembered and the sound came up paused; the stopped request did not
    // start at all.
    EXPECT_EQ(s.GetSoundState(c), fw::SoundState::Paused);
    EXPECT_EQ(s.GetSoundState(d), fw::SoundState::None);

    // Covers the paused voice as well as the playing ones.
    s.StopAllLoadedSounds();
    EXPECT_TRUE(s.GetPlayingSerialIds().empty());
    EXPECT_EQ(s.GetSoundState(c), fw::SoundState::None);
}

TEST_F(SoundTest, NewMusicFadesTheOldTrackOut) {
    auto& s = Sound();
    fw::SoundGroupDef music;
    music.maxVoices = 1;
    music.replaceFadeOutSeconds = 0.5f;
    s.AddSoundGroup("Music", music);
    fw::PlaySoundParams p = Loop(64);
    p.fadeInSeconds = 1.f;
    int a = s.PlaySound("Music/a.ogg", "Music", 20, p);
    m_App->RunFrames(10);  // a is audible, so replacing it fades it out
    // Same priority as the running track, which this group allows to replace it, so the single
    // voice changes hands.
    int b = s.PlaySound("Music/b.ogg", "Music", 20, p);
    m_App->RunFrames(1);
    EXPECT_EQ(s.GetSoundState(a), fw::SoundState::Stopping);
    EXPECT_EQ(s.GetSoundState(b), fw::SoundState::Playing);
    // A voice that is fading out is no longer listed as playing, although its state can still be
    // asked for.
    EXPECT_EQ(s.GetPlayingSerialIds("Music"), std::vector<int>{b});
    m_App->RunFrames(20);
    // About 21 of the 60 fade-in frames have passed, roughly a third of full volume.
    float fadingIn = s.GetEffectiveVolume(b);
    EXPECT_GT(fadingIn, 0.f);
    EXPECT_LT(fadingIn, 1.f);
    // By now both the 30-frame fade-out of a and the 60-frame fade-in of b are over.
    m_App->RunFrames(60);
    EXPECT_EQ(s.GetSoundState(a), fw::SoundState::None);
    EXPECT_FLOAT_EQ(s.GetEffectiveVolume(b), 1.f);
}

// A streamed group plays from the file through the mixer's music stream: one track at a time
// (a new one ends the old at once, no fade-out), its volume and pause reach the stream, a track
// that does not loop ends when the stream runs out.
TEST_F(SoundTest, StreamedMusicPlaysOneTrackFromTheFile) {
    WriteWav(m_Dir.Path() / "Music" / "short.wav", 0.1f);
    auto& s = Sound();
    fw::SoundGroupDef music;
    music.maxVoices = 1;
    music.streamed = true;
    music.volume = 0.5f;
    s.AddSoundGroup("Music", music);
    int a = s.PlaySound("Music/a.ogg", "Music", 20, Loop(64));
    m_App->RunFrames(1);
    EXPECT_EQ(s.GetSoundState(a), fw::SoundState::Playing);
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    // Passing -1 asks for the volume without changing it. The group's 0.5 must show up as half of
    // the mixer's maximum, 64 of 128.
    EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME / 2);

    EXPECT_TRUE(s.PauseSound(a));
    EXPECT_EQ(Mix_PausedMusic(), 1);
    EXPECT_TRUE(s.ResumeSound(a));
    EXPECT_EQ(Mix_PausedMusic(), 0);

    int b = s.PlaySound("Music/b.ogg", "Music", 20, Loop(64));
    m_App->RunFrames(1);
    // The old track reads None right away, not Stopping, because the mixer has a single music
    // stream to hand over.
    EXPECT_EQ(s.GetSoundState(a), fw::SoundState::None);
    EXPECT_EQ(s.GetSoundState(b), fw::SoundState::Playing);
    EXPECT_EQ(s.GetPlayingSerialIds("Music"), std::vector<int>{b});

    fw::PlaySoundParams once;
    // Equal to the running track's priority; a lower one would be refused while the group's only
    // voice is taken.
    once.priority = 64;
    int c = s.PlaySound("Music/short.ogg", "Music", 20, once);
    m_App->RunFrames(1);
    EXPECT_EQ(s.GetSoundState(b), fw::SoundState::None);
    EXPECT_EQ(s.GetSoundState(c), fw::SoundState::Playing);
    // The frames let the component notice that the stream has ended. The limit of 100 rounds,
    // about a second, keeps a track that does not end from hanging the test.
    for (int i = 0; i < 100 && s.GetSoundState(c) != fw::SoundState::None; ++i) {
        SDL_Delay(10);  // the stream is read in real time
        m_App->RunFrames(1);
    }
    EXPECT_EQ(s.GetSoundState(c), fw::SoundState::None);
    EXPECT_EQ(Mix_PlayingMusic(), 0);

    int missing = s.PlaySound("Music/none.ogg", "Music");
    m_App->RunFrames(2);
    EXPECT_EQ(s.GetSoundState(missing), fw::SoundState::None);
    EXPECT_FALSE(m_Events.failedMessages.empty());
}

TEST_F(SoundTest, FailuresStillReturnSerialIdsAndSayWhy) {
    auto& s = Sound();
    s.AddSoundGroup("Sound");
    // A request that cannot succeed still uses up a serial id, so the caller can match the later
    // failure event to it.
    int noGroup = s.PlaySound("Sounds/pop.ogg", "Nope", 30, {}, 7);
    int noFile = s.PlaySound("Sounds/missing.ogg", "Sound", 30);
    EXPECT_EQ(noGroup, 1);
    EXPECT_EQ(noFile, 2);
    m_App->RunFrames(2);
    ASSERT_EQ(m_Events.failed.size(), 2u);
    // Failures arrive in the order of the requests, each with its own code: first the unknown
    // group, then the missing file.
    EXPECT_EQ(m_Events.failed[0],
              std::make_pair(noGroup, fw::PlaySoundErrorCode::SoundGroupNotExist));
    EXPECT_EQ(m_Events.failed[1], std::make_pair(noFile, fw::PlaySoundErrorCode::LoadAssetFailure));
    EXPECT_NE(m_Events.failedMessages[1].find("Sounds/missing.ogg"), std::string::npos);
    EXPECT_EQ(s.GetSoundState(noFile), fw::SoundState::None);
}

TEST_F(SoundTest, PitchAndStartTimePlayVariantsOfTheClip) {
    auto& s = Sound();
    s.AddSoundGroup("Sound");
    struct Case {
        float pitch;
        float time;  // seconds into the one-second clip
        bool plays;
    };
    // Faster, slower and late starts all play, even one a thousandth of a second before the end.
    // The last case starts at 1.5 s in a one-second clip, where nothing is left to play, and fails
    // as a load error.
    const Case cases[] = {{1.5f, 0.f, true},
                          {0.5f, 0.75f, true},
                          {0.25f, 0.f, true},
                          {1.f, 0.999f, true},
                          {2.f, 1.5f, false}};
    std::vector<int> ids;
    for (const Case& c : cases) {
        fw::PlaySoundParams p = Loop();
        p.pitch = c.pitch;
        p.time = c.time;
        // Ids are stored in the order of the cases, so the last id belongs to the one case that
        // fails.
        ids.push_back(s.PlaySound("Sounds/pop.ogg", "Sound", 30, p));
    }
    m_App->RunFrames(2);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE("pitch " + std::to_string(cases[i].pitch) + ", time " +
                     std::to_string(cases[i].time));
        EXPECT_EQ(s.GetSoundState(ids[i]),
                  cases[i].plays ? fw::SoundState::Playing : fw::SoundState::None);
    }
    ASSERT_EQ(m_Events.failed.size(), 1u);
    EXPECT_EQ(m_Events.failed[0],
              std::make_pair(ids.back(), fw::PlaySoundErrorCode::LoadAssetFailure));
    s.StopAllLoadedSounds();
}

TEST_F(SoundTest, PositionedSoundsPanFromTheirX) {
    auto& s = Sound();
    s.AddSoundGroup("Sound");
    fw::PlaySoundParams p = Loop();
    // Fully spatial sounds take their pan from x alone: 5 gives 1 and -2.5 gives -0.5, which is x
    // / 5. With a blend of 0 the position is ignored and panStereo counts.
    p.spatialBlend = 1.f;
    int right = s.PlaySound("Sounds/pop.ogg", "Sound", 30, p, fw::Vec3{5.f, 0.f});
    fw::Scene scene;
    fw::Node* fruit = scene.Root().CreateChild("fruit");
    fruit->SetLocalPosition({-2.5f, 3.f});
    // Given a node instead of a point, the sound keeps following it as it moves.
    int follows = s.PlaySound("Sounds/drop.ogg", "Sound", 30, p, fw::NodeRef(fruit));
    p.spatialBlend = 0.f;
    p.panStereo = -0.5f;
    int flat = s.PlaySound("Sounds/pop.ogg", "Sound", 30, p, fw::Vec3{5.f, 0.f});
    m_App->RunFrames(1);
    EXPECT_FLOAT_EQ(s.GetEffectivePan(right), 1.f);
    EXPECT_FLOAT_EQ(s.GetEffectivePan(follows), -0.5f);
    EXPECT_FLOAT_EQ(s.GetEffectivePan(flat), -0.5f);
    fruit->SetLocalPosition({20.f, 0.f});
    m_App->RunFrames(1);
    // 20 / 5 would be 4, so the pan is clamped to 1.
    EXPECT_FLOAT_EQ(s.GetEffectivePan(follows), 1.f);
}

TEST_F(SoundTest, RunsSilentWhenAudioCannotOpen) {
    const char* before = std::getenv("SDL_AUDIODRIVER");
    // Copied into a string at once, because changing the variable may invalidate the pointer
    // getenv returned.
    std::string saved = before ? before : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    std::vector<std::string> warnings;
    int sink = fw::Log::AddSink([&](fw::LogLevel level, std::string_view line) {
        if (level == fw::LogLevel::Warning) {
            warnings.emplace_back(line);
        }
    });
    // The first call builds the component, which tries to open audio, so the driver name has to be
    // wrong just around this line.
    auto& s = Sound();
    setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    EXPECT_TRUE(s.IsSilent());
    s.AddSoundGroup("Sound");
    int loop = s.PlaySound("Sounds/pop.ogg", "Sound", 30, Loop());
    int once = s.PlaySound("Sounds/drop.ogg", "Sound", 30);
    EXPECT_EQ(loop, 1);
    EXPECT_EQ(once, 2);
    m_App->RunFrames(1);
    // Without audio the component still keeps its books: ids, states, pause and stop work as
    // usual, so game code needs no special case.
    EXPECT_EQ(s.GetSoundState(loop), fw::SoundState::Playing);
    EXPECT_EQ(s.GetSoundState(once), fw::SoundState::Playing);
    EXPECT_TRUE(s.PauseSound(loop));
    m_App->RunFrames(1);
    EXPECT_EQ(s.GetSoundState(loop), fw::SoundState::Paused);
    EXPECT_EQ(s.GetSoundState(once), fw::SoundState::None);  // a one-shot ends at once
    EXPECT_TRUE(s.StopSound(loop));
    // The sink writes to a local list, so it is removed before the ASSERT below can leave the test
    // early.
    fw::Log::RemoveSink(sink);
    // Two sounds were played, but the missing audio is reported once and not per sound.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("running without sound"), std::string::npos);
}

}  // namespace
