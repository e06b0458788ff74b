/*
 * Runs particle bursts inside the headless app and checks their count, lifetime, motion, drawing
 * and repeatability. Each test fills a burst definition, attaches an emitter to a new node and
 * calls Burst, which emits at once; running frames then ages and moves the particles. Setting a
 * minimum equal to its maximum takes chance out of a value, so that the expected result can be
 * worked out.
 */
#include "framework/render/ParticleEmitter.h"

#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "framework/core/Random.h"

namespace {

using rendertest::RenderFixture;

class ParticleEmitterTest : public RenderFixture {
protected:
    fw::ParticleEmitter* AddEmitter(fw::ParticleBurstDef def) {
        fw::Node* n = m_Scene->Root().CreateChild("Burst");
        n->SetLocalPosition({1.f, 2.f});
        return n->AddComponent<fw::ParticleEmitter>(def);
    }
};

TEST_F(ParticleEmitterTest, BurstEmitsItsCountAndEveryParticleDiesAfterItsLifetime) {
    fw::ParticleBurstDef def;
    def.count = 25;
    def.lifetimeMin = 0.2f;
    def.lifetimeMax = 0.5f;
    auto* fx = AddEmitter(def);
    fx->Burst();
    ASSERT_EQ(fx->AliveCount(), 25u);
    // No frame has run since the burst, so the particles still sit exactly on their node.
    for (const auto& p : fx->Particles()) {
        EXPECT_EQ(p.position, (fw::Vec2{1.f, 2.f}));
        EXPECT_GE(p.lifetime, 0.2f);
        EXPECT_LE(p.lifetime, 0.5f);
    }
    m_App->RunFrames(6);  // 0.1 s: none has reached its lifetime yet
    EXPECT_EQ(fx->AliveCount(), 25u);
    m_App->RunFrames(25);  // 0.52 s in all
    EXPECT_EQ(fx->AliveCount(), 0u);
    EXPECT_FALSE(fx->IsAlive());
    EXPECT_FALSE(fx->GetNode()->IsDestroyed());  // only when asked to
}

TEST_F(ParticleEmitterTest, LaunchSpeedAndGravityMoveParticlesOnGameTimeOnly) {
    fw::ParticleBurstDef def;
    def.count = 1;
    def.speedMin = def.speedMax = 2.f;
    def.angleMin = def.angleMax = 0.f;  // straight along +x
    def.gravity = {0.f, -10.f};
    def.lifetimeMin = def.lifetimeMax = 5.f;
    auto* fx = AddEmitter(def);
    fx->Burst();
    m_App->RunFrames(30);  // 0.5 s
    fw::Vec2 p = fx->Particles().at(0).position;
    EXPECT_NEAR(p.x, 1.f + 2.f * 0.5f, 1e-3f);
    // Semi-implicit Euler: a little below 2 - 0.5 g t^2 = 0.75.
    EXPECT_LT(p.y, 2.f - 1.f);
    // Thirty steps of 1/60 s fall 10 * 465 / 3600 = 1.29 units, which leaves y near 0.71.
    EXPECT_GT(p.y, 2.f - 1.5f);

    m_App->SetTimeScale(0.f);
    m_App->RunFrames(30);
    EXPECT_EQ(fx->Particles().at(0).position, p);
}

TEST_F(ParticleEmitterTest, OneShotEffectDestroysItsNodeAndDrawsSoftDotsMeanwhile) {
    fw::ParticleBurstDef def;
    def.count = 12;
    def.speedMin = def.speedMax = 0.f;
    def.gravity = {};
    def.startSize = def.endSize = 2.f;
    def.startColor = def.endColor = fw::Color{1.f, 1.f, 1.f};
    def.lifetimeMin = def.lifetimeMax = 0.25f;
    auto* fx = AddEmitter(def);
    fx->SetDestroyNodeWhenDone(true);
    // The reference turns false once the node is gone, where a plain pointer would dangle.
    fw::NodeRef node(fx->GetNode());
    fx->Burst();
    auto frame = Frame();
    // A soft dot of 20 px around world (1, 2) = pixel (60, 80): bright inside, nothing beyond.
    SDL_Color centre = *fw::ImageCheck::PixelAt(frame.get(), 60, 80);
    EXPECT_GT(centre.r, 200);
    // Pixel (60, 92) is 12 pixels below the centre, outside the dot's radius of 10.
    EXPECT_TRUE(
        rendertest::SameColor(*fw::ImageCheck::PixelAt(frame.get(), 60, 92), rendertest::kBlack));
    // With the frame already captured this makes 21 frames, or 0.35 s, past the lifetime of 0.25
    // s.
    m_App->RunFrames(20);
    EXPECT_FALSE(node);
}

TEST_F(ParticleEmitterTest, SameSeedGivesTheSameBurst) {
    fw::ParticleBurstDef def;
    def.count = 5;
    auto run = [&] {
        // Reseeding inside the lambda starts both runs from the same random state; otherwise the
        // second burst would continue the first one's sequence.
        fw::Random::Reseed(99);
        auto* fx = AddEmitter(def);
        fx->Burst();
        std::vector<fw::Vec2> v;
        for (const auto& p : fx->Particles()) {
            v.push_back(p.velocity);
        }
        return v;
    };
    EXPECT_EQ(run(), run());
}

}  // namespace
