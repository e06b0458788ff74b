/*
 * Runs animation clips on a real node tree and checks the poses they leave behind, mostly by
 * letting the App's frames advance the clock. Clips are built from tracks in code or loaded from
 * JSON, added to the Animation component and then started by name; its tracks write to the
 * component's node or to a child found by path. Other tests skip the clock and evaluate a track or
 * sample a clip at a chosen time, which pins down interpolation and loading separately from
 * playback.
 */
#include "framework/render/Animation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RenderFixture.h"
#include "framework/log/Log.h"
#include "framework/render/SpriteRenderer.h"

namespace {

using rendertest::RenderFixture;

// Leaves the sample rate at its default; the test that needs a stepped clip sets it on the result.
fw::AnimationClip Clip(std::string name, float length, bool loop,
                       std::vector<fw::AnimationTrack> tracks) {
    fw::AnimationClip c;
    c.name = std::move(name);
    c.length = length;
    c.loop = loop;
    c.tracks = std::move(tracks);
    return c;
}

// An empty path means the animated node itself, otherwise the path names a child. Interpolation
// keeps its default, which the tests below rely on being linear.
fw::AnimationTrack Track(fw::AnimProperty property, std::vector<fw::Keyframe> keys,
                         std::string path = "") {
    fw::AnimationTrack t;
    t.path = std::move(path);
    t.property = property;
    t.keys = std::move(keys);
    return t;
}

class AnimationTest : public RenderFixture {
protected:
    void SetUp() override {
        // The base set-up has to come first, since the node is created in the scene that the base
        // fixture holds.
        RenderFixture::SetUp();
        m_Node = m_Scene->Root().CreateChild("Fruit");
        m_Anim = m_Node->AddComponent<fw::Animation>();
    }
    // Frames of 1/60 s.
    void RunSeconds(double s) { m_App->RunFrames(static_cast<std::int64_t>(s * 60.0 + 0.5)); }

    fw::Node* m_Node = nullptr;
    fw::Animation* m_Anim = nullptr;
};

TEST_F(AnimationTest, LoopingClipWrapsAndNeverCompletes) {
    m_Anim->AddClip(Clip("xunhuan", 1.f, true,
                         {Track(fw::AnimProperty::PositionX, {{0.f, 0.f}, {1.f, 10.f}})}));
    int completed = 0;
    ASSERT_TRUE(m_Anim->Play("xunhuan", [&](const std::string&) { ++completed; }));
    RunSeconds(0.5);
    EXPECT_NEAR(m_Node->LocalPosition().x, 5.f, 1e-3f);
    RunSeconds(1.25);  // 1.75 s: three quarters into the second loop
    EXPECT_NEAR(m_Node->LocalPosition().x, 7.5f, 1e-3f);
    EXPECT_TRUE(m_Anim->IsPlaying("xunhuan"));
    EXPECT_EQ(completed, 0);
    // Stopping freezes the pose where it is, with no return to the start, and doesn't count as
    // completion, so the callback stays silent.
    m_Anim->Stop();
    RunSeconds(0.5);
    EXPECT_NEAR(m_Node->LocalPosition().x, 7.5f, 1e-3f);
    EXPECT_FALSE(m_Anim->IsPlaying());
    EXPECT_EQ(completed, 0);
}

TEST_F(AnimationTest, OneShotClipEndsOnItsLastValuesAndCallsBackOnce) {
    fw::Node* child = m_Node->CreateChild("Face");
    auto* sprite = child->AddComponent<fw::SpriteRenderer>();
    // The last track points to a child that doesn't exist, and its keys run past the clip's
    // length. Neither may stop the other tracks from playing or delay the end at 0.5 s.
    m_Anim->AddClip(Clip("pengzhuang", 0.5f, false,
                         {Track(fw::AnimProperty::Scale, {{0.f, 1.f}, {0.25f, 1.3f}, {0.5f, 1.f}}),
                          Track(fw::AnimProperty::Rotation, {{0.f, 0.f}, {0.5f, 90.f}}),
                          Track(fw::AnimProperty::Alpha, {{0.f, 1.f}, {0.5f, 0.f}}, "Face"),
                          Track(fw::AnimProperty::PositionY, {{0.f, 0.f}, {1.f, 1.f}}, "Gone")}));
    std::vector<std::string> done;
    m_Anim->Play("pengzhuang", [&](const std::string& name) {
        done.push_back(name);
        // Checked inside the callback: the clip must already count as finished when its callback
        // runs.
        EXPECT_FALSE(m_Anim->IsPlaying());
    });
    RunSeconds(0.25);
    EXPECT_NEAR(m_Node->LocalScale().x, 1.3f, 1e-3f);
    EXPECT_NEAR(sprite->GetAlpha(), 0.5f, 1e-3f);
    // Runs far past the end, so a second callback or a drift away from the last keys would be
    // seen.
    RunSeconds(1.0);
    EXPECT_EQ(done, (std::vector<std::string>{"pengzhuang"}));
    EXPECT_FALSE(m_Anim->IsPlaying());
    EXPECT_NEAR(m_Node->LocalScale().y, 1.f, 1e-5f);
    EXPECT_NEAR(m_Node->LocalRotation(), 90.f, 1e-5f);
    EXPECT_NEAR(sprite->GetAlpha(), 0.f, 1e-5f);
}

TEST_F(AnimationTest, CallbackMayChainTheNextClipAndAPausedGameHoldsThePose) {
    m_Anim->AddClip(Clip("FormOut", 0.2f, false,
                         {Track(fw::AnimProperty::PositionY, {{0.f, 0.f}, {0.2f, 2.f}})}));
    m_Anim->AddClip(
        Clip("wait_0", 1.f, true, {Track(fw::AnimProperty::PositionY, {{0.f, 2.f}, {1.f, 3.f}})}));
    // Starts a clip from within the completion callback. The component must have finished with the
    // old clip by then, or its own clean-up would cancel the new one.
    m_Anim->Play("FormOut", [&](const std::string&) { m_Anim->Play("wait_0"); });
    RunSeconds(0.25);
    EXPECT_TRUE(m_Anim->IsPlaying("wait_0"));
    RunSeconds(0.5);
    float y = m_Node->LocalPosition().y;
    EXPECT_GT(y, 2.f);
    // Time scale 0 still runs frames but adds no game time, so the height has to stay exactly the
    // same.
    m_App->SetTimeScale(0.f);
    RunSeconds(1.0);
    EXPECT_EQ(m_Node->LocalPosition().y, y);
}

TEST_F(AnimationTest, UnknownClipWarnsAndChangesNothing) {
    std::vector<std::string> warnings;
    int sink = fw::Log::AddSink([&](fw::LogLevel level, std::string_view line) {
        if (level == fw::LogLevel::Warning) {
            warnings.emplace_back(line);
        }
    });
    m_Node->SetLocalPosition({4.f, 4.f});
    EXPECT_FALSE(m_Anim->Play("nope"));
    // Removed before the checks, one of which can leave the test early: the sink writes to a local
    // vector and must not outlive it.
    fw::Log::RemoveSink(sink);
    EXPECT_FALSE(m_Anim->IsPlaying());
    EXPECT_EQ(m_Node->LocalPosition(), (fw::Vec3{4.f, 4.f}));
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("'nope'"), std::string::npos);
}

TEST_F(AnimationTest, InterpolationModesBetweenKeys) {
    fw::AnimationTrack t =
        Track(fw::AnimProperty::PositionX, {{0.f, 0.f}, {1.f, 10.f}, {2.f, 10.f}});
    // Times outside the keys are clamped: -1 gives the first value and 5 gives the last.
    EXPECT_FLOAT_EQ(t.Evaluate(-1.f), 0.f);
    EXPECT_FLOAT_EQ(t.Evaluate(0.25f), 2.5f);
    EXPECT_FLOAT_EQ(t.Evaluate(5.f), 10.f);
    t.interpolation = fw::Interpolation::Step;
    // Step holds a key's value right up to the next key and switches exactly on it.
    EXPECT_FLOAT_EQ(t.Evaluate(0.99f), 0.f);
    EXPECT_FLOAT_EQ(t.Evaluate(1.f), 10.f);
    t.interpolation = fw::Interpolation::Smooth;
    // Smooth starts slower than the straight line, which gives 2.5 here, and meets it again
    // halfway at 5.
    EXPECT_LT(t.Evaluate(0.25f), 2.5f);
    EXPECT_FLOAT_EQ(t.Evaluate(0.5f), 5.f);
}

TEST_F(AnimationTest, SampledClipsHoldBetweenSamplesAndStepTogetherOnTheGameClock) {
    // 15 samples a second at 60 frames a second: a change every fourth frame, on the same frames
    // for every clip at that rate however late each one started.
    auto sampled =
        Clip("xunhuan", 1.f, true, {Track(fw::AnimProperty::PositionX, {{0.f, 0.f}, {1.f, 60.f}})});
    sampled.sampleRate = 15.f;
    m_Anim->AddClip(sampled);
    fw::Node* other = m_Scene->Root().CreateChild("Other");
    auto* otherAnim = other->AddComponent<fw::Animation>();
    otherAnim->AddClip(sampled);
    ASSERT_TRUE(m_Anim->Play("xunhuan"));
    m_App->RunFrames(3);  // the second clip starts off the first one's step
    ASSERT_TRUE(otherAnim->Play("xunhuan"));

    std::vector<int> changedFirst;
    std::vector<int> changedOther;
    float lastFirst = m_Node->LocalPosition().x;
    float lastOther = other->LocalPosition().x;
    // Notes the frames on which each node moves. The 43 frames run in total stay within the first
    // second of the clip, so no loop wrap disturbs the pattern, and 40 frames at one change in
    // four give about ten changes.
    for (int frame = 0; frame < 40; ++frame) {
        m_App->RunFrames(1);
        if (m_Node->LocalPosition().x != lastFirst) {
            changedFirst.push_back(frame);
        }
        if (other->LocalPosition().x != lastOther) {
            changedOther.push_back(frame);
        }
        lastFirst = m_Node->LocalPosition().x;
        lastOther = other->LocalPosition().x;
    }
    ASSERT_GE(changedFirst.size(), 9u);
    EXPECT_LE(changedFirst.size(), 11u) << "about one frame in four";
    for (std::size_t i = 1; i < changedFirst.size(); ++i) {
        EXPECT_EQ(changedFirst[i] - changedFirst[i - 1], 4) << "at change " << i;
    }
    // The second clip started three frames late. If it counted samples from its own start, its
    // changes would fall on other frames than the first clip's.
    EXPECT_EQ(changedOther, changedFirst) << "both clips step on the same frames";
}

TEST_F(AnimationTest, LoadsClipsFromJson) {
    m_Anim->LoadClipsFromJson(R"({"clips": [
        {"name": "xunhuan", "loop": true, "tracks": [
            {"property": "scale.x", "keys": [[0, 1], [0.5, 2], {"time": 1.0, "value": 1}]},
            {"path": "Leaf", "property": "rotation", "interpolation": "step", "keys": [[0.5, 45], [0, 0]]}]},
        {"name": "pengzhuang", "length": 0.3, "tracks": []}]})",
                              "fruit.json");
    // The names come back in alphabetical order, not in the order of the JSON.
    EXPECT_EQ(m_Anim->ClipNames(), (std::vector<std::string>{"pengzhuang", "xunhuan"}));
    const fw::AnimationClip* clip = m_Anim->GetClip("xunhuan");
    ASSERT_NE(clip, nullptr);
    EXPECT_TRUE(clip->loop);
    EXPECT_FLOAT_EQ(clip->Duration(), 1.f);             // from the last key
    EXPECT_EQ(clip->tracks[1].keys.front().time, 0.f);  // keys sorted
    EXPECT_FLOAT_EQ(m_Anim->GetClip("pengzhuang")->Duration(), 0.3f);

    // The child is created after loading, so a track's path is looked up when the clip is applied,
    // not when it is read.
    fw::Node* leaf = m_Node->CreateChild("Leaf");
    // Poses the nodes without playing. Scale lies halfway between 2 at 0.5 and 1 at 1.0, giving
    // 1.5, and the stepped rotation has held 45 since 0.5.
    m_Anim->Sample("xunhuan", 0.75f);
    EXPECT_FLOAT_EQ(m_Node->LocalScale().x, 1.5f);
    EXPECT_FLOAT_EQ(leaf->LocalRotation(), 45.f);
}

TEST_F(AnimationTest, BadJsonNamesTheSourceClipAndField) {
    // Pairs a faulty input with a piece of text its error must contain. Several inputs are bare
    // arrays, so they get past the root check and fail on the clip itself.
    struct Case {
        const char* json;
        const char* expected;
    } cases[] = {
        {"{", "not valid JSON"},
        {R"({"tracks": []})", "\"clips\""},
        {R"([{"length": 1}])", "'name' is missing"},
        {R"([{"name": "a", "tracks": [{"property": "colour", "keys": [[0, 1]]}]}])",
         "unknown property 'colour'"},
        {R"([{"name": "a", "tracks": [{"property": "alpha", "keys": []}]}])", "'keys'"},
        {R"([{"name": "a", "tracks": [{"property": "alpha", "keys": [[0]]}]}])", "[time, value]"},
        {R"([{"name": "a", "length": -1}])", "'length' is negative"},
        {R"([{"name": "a", "loop": 1}])", "'loop'"},
        {R"([{"name": "a", "sampleRate": -15}])", "'sampleRate' must be 0 or a positive"},
    };
    for (const Case& c : cases) {
        try {
            m_Anim->LoadClipsFromJson(c.json, "bad.json");
            // Reached when the loader accepts the input. An exception that isn't a runtime_error
            // isn't caught here and also fails the test.
            ADD_FAILURE() << "no error for " << c.json;
        } catch (const std::runtime_error& e) {
            std::string msg = e.what();
            EXPECT_NE(msg.find("bad.json"), std::string::npos) << msg;
            EXPECT_NE(msg.find(c.expected), std::string::npos) << msg;
        }
    }
    // A failed load must leave no half-read clip behind, although several inputs had already given
    // a valid name.
    EXPECT_TRUE(m_Anim->ClipNames().empty());
}

}  // namespace
