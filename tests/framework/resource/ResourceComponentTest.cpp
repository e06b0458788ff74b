/*
 * Checks how files of an asset tree become textures, texts and fonts, and who keeps them for how
 * long. Logical paths are resolved against the tree first; synchronous calls then return cached
 * objects, while LoadAsset queues a request that a later update answers through a callback.
 * Prefetching decodes PNG files ahead of time in an ImageDecodePool, and GetTexture later makes
 * the texture from the finished pixels. UiSpriteCache adds alpha masks, grey copies and the
 * release of big unused sprites on top. The PngDecoder tests compare its output with that of
 * SDL_image, byte for byte.
 */
#include "framework/resource/ResourceComponent.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "framework/app/App.h"
#include "framework/log/Log.h"
#include "framework/render/Font.h"
#include "framework/resource/PngDecoder.h"
#include "framework/ui/UiSpriteCache.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// An asset tree in a temporary folder with a PNG, a text and (when installed) the CJK font,
// and a headless app whose frames drive the asynchronous loads.
class ResourceComponentTest : public ::testing::Test {
protected:
    // The files are written before the app and the component start. The Fonts folder stays empty
    // here; the font test links a font into it after checking the error for a missing one.
    void SetUp() override {
        m_Assets = m_Dir.Path() / "assets";
        fs::create_directories(m_Assets / "GameMain/GMResources/UI/Sprites");
        fs::create_directories(m_Assets / "GameMain/GMResources/DataTables/Txt");
        fs::create_directories(m_Assets / "GameMain/GMResources/Fonts");
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 6, 4, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 10, 200, 30, 255));
        IMG_SavePNG(s, (m_Assets / "GameMain/GMResources/UI/Sprites/Btn.png").c_str());
        SDL_FreeSurface(s);
        // The stream is a temporary, so the file is flushed and closed at the end of the
        // statement, before anything reads it.
        std::ofstream(m_Assets / "GameMain/GMResources/DataTables/Txt/FruitInfo.txt")
            << "#\tFruitInfo\n1\tgrape\n";
        // It has the right extension but no PNG content, which separates decoding errors from
        // missing files.
        std::ofstream(m_Assets / "GameMain/GMResources/UI/Sprites/Broken.png") << "not a png";

        fw::AppOptions o;
        o.headless = true;
        // Whatever the app stores goes into the temporary folder too, so a run leaves nothing
        // behind in a user's own data.
        o.dataDir = (m_Dir.Path() / "data").string();
        o.assetDir = m_Assets.string();
        o.windowWidth = 32;
        o.windowHeight = 32;
        o.seed = 1;
        m_App = std::make_unique<fw::App>(o);
        m_App->Init();
        m_Res = std::make_unique<fw::ResourceComponent>(m_App->AssetDir());
        // From here on the app's frames complete the loads and textures can be made. A component
        // that was never given a renderer refuses GetTexture, as a later test shows.
        m_Res->Attach(*m_App);
    }
    void TearDown() override {
        m_Res.reset();  // textures before the renderer
        m_App.reset();
    }

    // Declared first and so destroyed last: the folder outlives everything that reads from it.
    fwtest::TempDir m_Dir;
    fs::path m_Assets;
    std::unique_ptr<fw::App> m_App;
    std::unique_ptr<fw::ResourceComponent> m_Res;
};

TEST_F(ResourceComponentTest, ResolveMapsLogicalPathsOntoTheTree) {
    // The cases cover a leading "Assets/" being dropped, a path without it, backslashes, "." and
    // doubled slashes, and the bare root.
    struct Case {
        const char* logical;
        const char* relative;
    } cases[] = {
        {"Assets/GameMain/GMResources/Sounds/merge.ogg", "GameMain/GMResources/Sounds/merge.ogg"},
        {"GameMain/Configs/x.txt", "GameMain/Configs/x.txt"},
        {"Assets\\GameMain\\UI\\a.png", "GameMain/UI/a.png"},
        {"Assets/GameMain/./UI//a.png", "GameMain/UI/a.png"},
        {"Assets/", ""},
    };
    for (const Case& c : cases) {
        fs::path expected = (m_Assets / c.relative).lexically_normal();
        // For the bare root, joining with "" leaves a trailing slash, as in "/tmp/t/assets/",
        // whose filename is empty. The parent path is the same folder without the slash, which is
        // the form Resolve returns.
        if (expected.filename().empty()) {
            expected = expected.parent_path();
        }
        EXPECT_EQ(m_Res->Resolve(c.logical), expected) << c.logical;
    }
    // An absolute path is accepted only inside the tree.
    fs::path inside = m_Assets / "GameMain/UI/a.png";
    EXPECT_EQ(m_Res->Resolve(inside.string()), inside);
}

TEST_F(ResourceComponentTest, ResolveRejectsPathsLeavingTheTree) {
    for (const char* bad : {"Assets/../secret.txt", "Assets/GameMain/../../x", "../x",
                            "GameMain/..", "/etc/passwd", "Assets//etc/passwd"}) {
        // "GameMain/.." would end at the root itself and is refused all the same, so the rule is
        // about ".." as such. "Assets//etc/passwd" becomes an absolute path once its prefix is
        // gone.
        EXPECT_THROW(m_Res->Resolve(bad), std::invalid_argument) << bad;
        // Exists answers false for such a path where Resolve throws, so callers can probe any
        // string.
        EXPECT_FALSE(m_Res->Exists(bad)) << bad;
    }
    try {
        // The loop above has shown that this path throws, so only the wording is checked here.
        m_Res->Resolve("Assets/GameMain/../../x");
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("'..'"), std::string::npos);
    }
    EXPECT_TRUE(m_Res->Exists("Assets/GameMain/GMResources/UI/Sprites/Btn.png"));
    EXPECT_FALSE(m_Res->Exists("Assets/GameMain/GMResources/UI/Sprites/None.png"));
}

TEST_F(ResourceComponentTest, SynchronousLoadsAreCachedAndMissingFilesNameBothPaths) {
    SDL_Texture* t = m_Res->GetTexture("Assets/GameMain/GMResources/UI/Sprites/Btn.png");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(fw::ResourceComponent::TextureSize(t), (fw::Vec2{6.f, 4.f}));
    // The cache goes by the resolved file: both spellings lead to the same texture and the count
    // stays at 1.
    EXPECT_EQ(m_Res->GetTexture("GameMain/GMResources/UI/Sprites/Btn.png"), t);
    EXPECT_EQ(m_Res->CachedTextureCount(), 1u);

    const std::string& text =
        m_Res->ReadText("Assets/GameMain/GMResources/DataTables/Txt/FruitInfo.txt");
    EXPECT_EQ(text, "#\tFruitInfo\n1\tgrape\n");
    // Equal addresses prove that the second call returned the stored text instead of reading the
    // file again. They also mean that the reference stays valid across calls.
    EXPECT_EQ(&m_Res->ReadText("Assets/GameMain/GMResources/DataTables/Txt/FruitInfo.txt"), &text);

    const std::string missing = "Assets/GameMain/GMResources/UI/Sprites/None.png";
    try {
        m_Res->GetTexture(missing);
        FAIL() << "expected an error";
    } catch (const std::runtime_error& e) {
        // The message must hold the path as the caller wrote it and the place on disk where it was
        // looked for.
        std::string msg = e.what();
        EXPECT_NE(msg.find(missing), std::string::npos) << msg;
        EXPECT_NE(msg.find(m_Res->Resolve(missing).string()), std::string::npos) << msg;
    }
    EXPECT_THROW(m_Res->ReadText("Assets/none.txt"), std::runtime_error);
    // This file exists but cannot be decoded, and that throws as well instead of returning null.
    EXPECT_THROW(m_Res->GetTexture("Assets/GameMain/GMResources/UI/Sprites/Broken.png"),
                 std::runtime_error);

    // Neither attached to an app nor given a renderer, so there is nothing to make a texture with,
    // although the file is fine.
    fw::ResourceComponent noRenderer(m_Assets);
    EXPECT_THROW(noRenderer.GetTexture("Assets/GameMain/GMResources/UI/Sprites/Btn.png"),
                 std::runtime_error);
}

TEST_F(ResourceComponentTest, FontsAreCachedPerFileAndSizeAndAMissingOneNamesThePackage) {
    const std::string logical = "Assets/GameMain/GMResources/Fonts/MainFont.ttf";
    try {
        // This must run before the link below is made. The same path succeeds afterwards, so a
        // failed load is not remembered.
        m_Res->GetFont(logical, 30);
        FAIL() << "expected an error";
    } catch (const std::runtime_error& e) {
        std::string msg = e.what();
        EXPECT_NE(msg.find(logical), std::string::npos) << msg;
        EXPECT_NE(msg.find("fonts-wqy-microhei"), std::string::npos) << msg;
    }
    auto system = fw::Font::FindSystemCjkFont();
    ASSERT_TRUE(system) << "install the Debian package fonts-wqy-microhei";
    fs::create_symlink(*system, m_Assets / "GameMain/GMResources/Fonts/MainFont.ttf");
    fw::Font& a = m_Res->GetFont(logical, 30);
    EXPECT_EQ(&m_Res->GetFont(logical, 30), &a);
    // The size is part of the key: the same file at 40 is a second font and leaves the one at 30
    // untouched.
    fw::Font& b = m_Res->GetFont(logical, 40);
    EXPECT_NE(&b, &a);
    EXPECT_EQ(b.PointSize(), 40);
    EXPECT_EQ(m_Res->CachedFontCount(), 2u);
}

TEST_F(ResourceComponentTest, AsyncLoadCompletesOnALaterFrameThroughOneCallback) {
    struct Result {
        std::string path;
        fw::AssetKind kind = fw::AssetKind::Auto;
        std::string text;
        SDL_Texture* texture = nullptr;
        std::int64_t frame = -1;
        int calls = 0;
    };
    Result png, txt;
    // Builds a success callback that writes into the given Result. It keeps a reference, so the
    // Result has to live until the frames have run.
    auto into = [this](Result& r) {
        return [this, &r](const std::string& path, const fw::LoadedAsset& asset) {
            r.path = path;
            r.kind = asset.kind;
            // The text is copied, so the later checks do not depend on the asset handed to the
            // callback.
            r.text = std::string(asset.text);
            r.texture = asset.texture;
            r.frame = m_App->Time().frame;
            ++r.calls;
        };
    };
    auto fail = [](const std::string& path, const std::string& msg) {
        // ADD_FAILURE only records the failure, so it also works in a callback, where it could not
        // return from the test.
        ADD_FAILURE() << path << ": " << msg;
    };
    // Asked during a frame, before the resource update of the same frame has run.
    m_App->AddStage(fw::FrameStage::Input, "ask", [&](const fw::FrameTime& t) {
        // Frames count from 1, so this is the last one of the first batch, and the condition makes
        // the stage ask only once.
        if (t.frame == 3) {
            m_Res->LoadAsset("Assets/GameMain/GMResources/UI/Sprites/Btn.png", into(png), fail);
            m_Res->LoadAsset("Assets/GameMain/GMResources/DataTables/Txt/FruitInfo.txt", into(txt),
                             fail);
        }
    });
    m_App->RunFrames(3);
    // Frame 3 has ended and both requests still wait, although its resource update came after the
    // request. They complete in frame 4, and the two frames after that must not call back again.
    EXPECT_EQ(png.calls, 0);
    EXPECT_EQ(m_Res->PendingLoads(), 2u);
    m_App->RunFrames(3);
    EXPECT_EQ(png.calls, 1);
    EXPECT_EQ(png.frame, 4);
    EXPECT_EQ(png.kind, fw::AssetKind::Texture);
    // The asynchronous load fills the same cache that GetTexture reads, so both give one texture.
    EXPECT_EQ(png.texture, m_Res->GetTexture("GameMain/GMResources/UI/Sprites/Btn.png"));
    EXPECT_EQ(txt.calls, 1);
    EXPECT_EQ(txt.kind, fw::AssetKind::Text);
    EXPECT_EQ(txt.text, "#\tFruitInfo\n1\tgrape\n");
    // The callback receives the path as it was requested, with its "Assets/" prefix, not the
    // resolved one.
    EXPECT_EQ(txt.path, "Assets/GameMain/GMResources/DataTables/Txt/FruitInfo.txt");
    EXPECT_EQ(m_Res->PendingLoads(), 0u);
}

TEST_F(ResourceComponentTest, AsyncFailureNamesTheFileAndCancelledLoadsNeverCallBack) {
    std::vector<std::string> failures;
    int successes = 0;
    auto ok = [&](const std::string&, const fw::LoadedAsset&) { ++successes; };
    auto failed = [&](const std::string& path, const std::string& msg) {
        failures.push_back(path + " | " + msg);
    };
    m_Res->LoadAsset("Assets/GameMain/GMResources/UI/Sprites/None.png", ok, failed);
    // A path leaving the tree does not throw from LoadAsset as it does from Resolve. It reaches
    // the failure callback like a missing file.
    m_Res->LoadAsset("Assets/../outside.txt", ok, failed);
    int cancelled = m_Res->LoadAsset("Assets/GameMain/GMResources/UI/Sprites/Btn.png", ok, failed);
    EXPECT_TRUE(m_Res->CancelLoad(cancelled));
    // The first cancel removed the request, so a second one finds nothing and says so.
    EXPECT_FALSE(m_Res->CancelLoad(cancelled));
    // Loading a PNG as text is allowed when asked for.
    m_Res->LoadAsset(
        "Assets/GameMain/GMResources/UI/Sprites/Btn.png",
        [&](const std::string&, const fw::LoadedAsset& a) {
            EXPECT_EQ(a.kind, fw::AssetKind::Text);
            // A PNG file starts with the byte 0x89 followed by the letters "PNG", so characters 1
            // to 3 show that the raw file content was delivered.
            EXPECT_EQ(a.text.substr(1, 3), "PNG");
            ++successes;
        },
        failed, fw::AssetKind::Text);
    m_App->RunFrames(1);
    // The failures arrive in the order of the requests, which the indices below rely on.
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_NE(failures[0].find(
                  "None.png | Texture 'Assets/GameMain/GMResources/UI/Sprites/None.png' not found"),
              std::string::npos)
        << failures[0];
    EXPECT_NE(failures[0].find((m_Assets / "GameMain/GMResources/UI/Sprites/None.png").string()),
              std::string::npos);
    EXPECT_NE(failures[1].find("'..'"), std::string::npos) << failures[1];
    // Only the text load succeeded; a callback from the cancelled one would make it 2.
    EXPECT_EQ(successes, 1);

    // Without a failure callback the failure is a warning.
    std::vector<std::string> warnings;
    int sink = fw::Log::AddSink([&](fw::LogLevel level, std::string_view line) {
        if (level == fw::LogLevel::Warning) {
            warnings.emplace_back(line);
        }
    });
    m_Res->LoadAsset("Assets/none.txt", ok);
    m_App->RunFrames(1);
    // The sink writes into a local vector, so it is removed before the assertion below, which may
    // leave the test early.
    fw::Log::RemoveSink(sink);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("Assets/none.txt"), std::string::npos);
}

TEST_F(ResourceComponentTest, LoadQueuedFromACallbackWaitsForTheNextFrame) {
    const std::string file = "Assets/GameMain/GMResources/DataTables/Txt/FruitInfo.txt";
    std::vector<std::int64_t> frames;
    // The inner request is made while callbacks are being delivered. If the running update also
    // took requests added on the way, both frames would be 1. The third frame shows that nothing
    // is delivered twice.
    m_Res->LoadAsset(file, [&](const std::string&, const fw::LoadedAsset&) {
        frames.push_back(m_App->Time().frame);
        m_Res->LoadAsset(file, [&](const std::string&, const fw::LoadedAsset&) {
            frames.push_back(m_App->Time().frame);
        });
    });
    m_App->RunFrames(3);
    EXPECT_EQ(frames, (std::vector<std::int64_t>{1, 2}));
}

// A picture whose every pixel differs in colour and alpha (alpha 0 included), written as PNG.
void WriteGradientPng(const fs::path& file, int w, int h) {
    fw::SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32));
    for (int y = 0; y < h; ++y) {
        // Rows are stepped by pitch, which may be larger than w * 4.
        auto* row = static_cast<Uint8*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < w; ++x) {
            Uint8* px = row + x * 4;
            // The casts keep only the low 8 bits, so wide pictures repeat: at x = 7 red is 280 -
            // 256 = 24.
            px[0] = static_cast<Uint8>(x * 40);
            px[1] = static_cast<Uint8>(y * 60);
            px[2] = static_cast<Uint8>(255 - x * 20);
            // Alpha runs from 0 at the first pixel to 255 at the last; for 5 x 3 the second gets
            // 255 / 14 = 18. A picture of a single pixel would divide by zero, so w * h must be at
            // least 2.
            px[3] = static_cast<Uint8>((x + y * w) * 255 / (w * h - 1));
        }
    }
    IMG_SavePNG(s.get(), file.c_str());
}

// Copies just the w * 4 visible bytes of each row, so that surfaces with different padding compare
// equal. It is meant for formats of 4 bytes per pixel only.
std::vector<Uint8> Bytes(const SDL_Surface& s) {
    std::vector<Uint8> out;
    for (int y = 0; y < s.h; ++y) {
        const auto* row = static_cast<const Uint8*>(s.pixels) + y * s.pitch;
        out.insert(out.end(), row, row + s.w * 4);
    }
    return out;
}

TEST_F(ResourceComponentTest, PrefetchedPicturesMakeTheSameTexturesWithoutDecodingOnTheCaller) {
    const std::string folder = "Assets/GameMain/GMResources/UI/Sprites/";
    WriteGradientPng(m_Assets / "GameMain/GMResources/UI/Sprites/Grad.png", 5, 3);
    // The fixture's component loads the picture without a prefetch and so decodes it inside
    // GetTexture. Its pixels are the reference for the prefetched ones.
    fw::SurfacePtr inlinePixels = fw::ResourceComponent::ReadPixels(
        m_App->GetBackend().Renderer(), m_Res->GetTexture(folder + "Grad.png"));
    ASSERT_TRUE(inlinePixels);
    EXPECT_EQ(m_Res->LoadCounts().decodedInline, 1u);

    // A second component has an empty cache and counters at zero. As a local it is gone before
    // TearDown destroys the renderer that its textures belong to.
    fw::ResourceComponent ahead(m_App->AssetDir());
    ahead.SetRenderer(m_App->GetBackend().Renderer());
    for (const char* name : {"Grad.png", "Broken.png", "None.png", "Grad.png"}) {
        ahead.PrefetchTexture(folder + name);  // queued once; bad files fail later, not here
    }
    // A refused path is silently accepted here too: prefetching is a hint and reports no errors.
    ahead.PrefetchTexture("Assets/../outside.png");
    // Once this returns the pixels are ready, so the count of inline decodes below can be expected
    // to stay at 0.
    ahead.WaitForPrefetches();
    SDL_Texture* grad = ahead.GetTexture(folder + "Grad.png");
    EXPECT_EQ(fw::ResourceComponent::TextureSize(grad), (fw::Vec2{5.f, 3.f}));
    fw::SurfacePtr aheadPixels =
        fw::ResourceComponent::ReadPixels(m_App->GetBackend().Renderer(), grad);
    ASSERT_TRUE(aheadPixels);
    EXPECT_EQ(Bytes(*aheadPixels), Bytes(*inlinePixels));
    // Byte 3 is the alpha of the first pixel, which the gradient sets to 0.
    EXPECT_EQ(Bytes(*aheadPixels)[3], 0u) << "alpha 0 survives";
    EXPECT_THROW(ahead.GetTexture(folder + "Broken.png"), std::runtime_error);
    EXPECT_THROW(ahead.GetTexture(folder + "None.png"), std::runtime_error);
    // Only the picture that became a texture is counted, not the two that failed.
    EXPECT_EQ(ahead.LoadCounts().textures, 1u);
    EXPECT_EQ(ahead.LoadCounts().decodedInline, 0u);
    EXPECT_EQ(ahead.PendingPrefetches(), 0u);
    ahead.PrefetchTexture(folder + "Grad.png");  // made already
    EXPECT_EQ(ahead.PendingPrefetches(), 0u);
}

TEST(ImageDecodePool, HandsEachSubmittedFileOverOnceAndClearDropsTheRest) {
    fwtest::TempDir dir;
    std::vector<fs::path> files;
    for (int i = 1; i <= 6; ++i) {
        // Picture i is i px wide, so the width tells later which file a surface came from.
        files.push_back(dir.Path() / ("p" + std::to_string(i) + ".png"));
        WriteGradientPng(files.back(), i, 2);
    }
    fw::ImageDecodePool pool(2);
    // The files hold RGBA pixels, so getting ARGB surfaces back shows that the pool converts them.
    pool.SetFormats({SDL_PIXELFORMAT_ARGB8888});
    for (const fs::path& f : files) {
        EXPECT_TRUE(pool.Submit(f));
    }
    // The file is still queued or waiting to be taken, so a second request adds nothing.
    EXPECT_FALSE(pool.Submit(files[0]));
    pool.Wait();
    for (std::size_t i = 0; i < files.size(); ++i) {
        fw::SurfacePtr surface;
        std::string error;
        const auto got = pool.Take(files[i], surface, error);
        ASSERT_EQ(got, fw::ImageDecodePool::TakeResult::Decoded) << error;
        EXPECT_EQ(surface->w, static_cast<int>(i + 1));
        EXPECT_EQ(surface->format->format, SDL_PIXELFORMAT_ARGB8888);
        // Taking a picture hands its surface over and forgets the file, so asking again is the
        // same as never having submitted it.
        EXPECT_EQ(pool.Take(files[i], surface, error), fw::ImageDecodePool::TakeResult::NotQueued);
    }
    EXPECT_EQ(pool.Pending(), 0u);

    std::ofstream(dir.Path() / "bad.png") << "not a png";
    pool.Submit(dir.Path() / "bad.png");
    pool.Wait();
    fw::SurfacePtr surface;
    std::string error;
    EXPECT_EQ(pool.Take(dir.Path() / "bad.png", surface, error),
              fw::ImageDecodePool::TakeResult::Failed);
    // A file that cannot be decoded also waits for its Take, which then delivers the reason.
    EXPECT_FALSE(error.empty());

    for (const fs::path& f : files) {
        pool.Submit(f);
    }
    pool.Clear();
    pool.Wait();  // decodes under way end and are dropped
    EXPECT_EQ(pool.Pending(), 0u);
    // After Clear even a decode that had already started leaves no result to take.
    EXPECT_EQ(pool.Take(files[0], surface, error), fw::ImageDecodePool::TakeResult::NotQueued);
}

TEST_F(ResourceComponentTest, SpriteMasksAndGreyCopiesComeFromTheTextureNotTheFile) {
    const fs::path file = m_Assets / "GameMain/GMResources/UI/Sprites/Grad.png";
    WriteGradientPng(file, 5, 3);
    // Read while the file still exists, as the reference for the mask and the grey copy.
    fw::SurfacePtr expected = fw::ImageCheck::LoadPng(file);
    fw::UiSpriteCache sprites(*m_Res);
    auto sprite = sprites.Get("Grad");
    fs::remove(file);  // from here on only the texture has the pixels

    auto mask = sprites.AlphaMask(*sprite);
    ASSERT_TRUE(mask);
    ASSERT_EQ(mask->width, 5);
    ASSERT_EQ(mask->height, 3);
    // The grey copy is a texture of its own, so it has to be read back from the renderer to be
    // compared.
    SDL_Texture* grey = sprites.GreyTexture(*sprite);
    ASSERT_NE(grey, nullptr);
    fw::SurfacePtr greyPixels =
        fw::ResourceComponent::ReadPixels(m_App->GetBackend().Renderer(), grey);
    ASSERT_TRUE(greyPixels);
    const std::vector<Uint8> source = Bytes(*expected);
    const std::vector<Uint8> greyBytes = Bytes(*greyPixels);
    // There are 5 x 3 = 15 pixels. The mask holds one byte for each, row after row without
    // padding, so the same index fits all three arrays.
    for (std::size_t i = 0; i < 15; ++i) {
        const Uint8* s = &source[i * 4];
        const Uint8* g = &greyBytes[i * 4];
        EXPECT_EQ(mask->alpha[i], s[3]) << i;
        // The weights add up to 256, so the shift by 8 keeps white at 255. The first pixel is (0,
        // 0, 255): 255 * 29 = 7395, and 7395 >> 8 = 28.
        const int l = (s[0] * 77 + s[1] * 150 + s[2] * 29) >> 8;
        EXPECT_EQ((std::vector<int>{g[0], g[1], g[2], g[3]}), (std::vector<int>{l, l, l, s[3]}))
            << i;
    }
    // Asking again returns the very same objects, so neither is worked out twice.
    EXPECT_EQ(sprites.AlphaMask(*sprite), mask);
    EXPECT_EQ(sprites.GreyTexture(*sprite), grey);
    EXPECT_EQ(m_Res->LoadCounts().textures, 1u);
}

TEST_F(ResourceComponentTest, OnlyBigSpritesNobodyHoldsOrWasLentGoWithTheirCopies) {
    const std::string folder(fw::UiSpriteCache::kDefaultFolder);
    const fs::path dir = m_Assets / "GameMain/GMResources/UI/Sprites";
    for (const char* name : {"Big", "Held", "Lent"}) {
        WriteGradientPng(dir / (std::string(name) + ".png"), 512, 512);  // 1 MiB decoded
    }
    WriteGradientPng(dir / "Small.png", 64, 64);
    SDL_Renderer* renderer = m_App->GetBackend().Renderer();
    fw::UiSpriteCache sprites(*m_Res);
    {
        // The block ends the only hold on this sprite. Its grey copy and mask stay in the cache
        // and must not count as users.
        auto big = sprites.Get("Big");
        ASSERT_NE(sprites.GreyTexture(*big), nullptr);
        ASSERT_TRUE(sprites.AlphaMask(*big));
    }
    auto held = sprites.Get("Held");
    // GetTexture hands out a bare pointer and nobody can tell when the caller is done with it, so
    // this texture has to stay although its sprite is not held below.
    SDL_Texture* lent = m_Res->GetTexture(folder + "Lent.png");
    ASSERT_EQ(sprites.Get("Lent")->texture, lent);
    // Not held either, but it takes just 64 * 64 * 4 = 16 KiB and is kept for being small.
    sprites.Get("Small");

    // Only Big goes. The result is 1048576 bytes, its texture alone; the grey copy of the same
    // size is released with it but not counted.
    EXPECT_EQ(sprites.ReleaseUnused(), std::size_t{512 * 512 * 4});
    EXPECT_FALSE(m_Res->HasTexture(folder + "Big.png"));
    for (const char* kept : {"Held.png", "Lent.png", "Small.png"}) {
        EXPECT_TRUE(m_Res->HasTexture(folder + kept)) << kept;
    }
    // Querying the size shows that the lent pointer still refers to a living texture.
    EXPECT_EQ(fw::ResourceComponent::TextureSize(lent), (fw::Vec2{512.f, 512.f}));

    // Asked for again it is the file as it is now, grey copy and mask included (none of the
    // released ones is handed out again).
    fw::SurfacePtr flat(SDL_CreateRGBSurfaceWithFormat(0, 512, 512, 32, SDL_PIXELFORMAT_RGBA32));
    // The new content is one flat colour, unlike the gradient in every respect, so any leftover of
    // the old copies would show.
    SDL_FillRect(flat.get(), nullptr, SDL_MapRGBA(flat->format, 200, 100, 0, 128));
    IMG_SavePNG(flat.get(), (dir / "Big.png").c_str());
    auto again = sprites.Get("Big");
    fw::SurfacePtr pixels = fw::ResourceComponent::ReadPixels(renderer, again->texture);
    ASSERT_TRUE(pixels);
    EXPECT_EQ(Bytes(*pixels), Bytes(*flat));
    fw::SurfacePtr grey = fw::ResourceComponent::ReadPixels(renderer, sprites.GreyTexture(*again));
    ASSERT_TRUE(grey);
    // (15400 + 15000) >> 8 = 118; blue is 0 and adds nothing. With a flat picture the first pixel
    // stands for all.
    const int l = (200 * 77 + 100 * 150) >> 8;
    const std::vector<Uint8> greyBytes = Bytes(*grey);
    EXPECT_EQ((std::vector<int>(greyBytes.begin(), greyBytes.begin() + 4)),
              (std::vector<int>{l, l, l, 128}));
    EXPECT_EQ(sprites.AlphaMask(*again)->alpha[0], 128);

    // Now nobody holds Held, while again still holds Big, so once more exactly one picture is
    // released.
    held.reset();
    EXPECT_EQ(sprites.ReleaseUnused(), std::size_t{512 * 512 * 4}) << "Held, not Big again";
    EXPECT_FALSE(m_Res->HasTexture(folder + "Held.png"));
    EXPECT_TRUE(m_Res->HasTexture(folder + "Big.png"));
}

TEST(UiSpriteCacheLayout, SpritesOfALayoutAreEveryNamedPictureOnce) {
    // Names come from "image", "button" and the "sprites" list of a component, at any depth. "btn"
    // occurs twice but is listed once, the numbers 3 and 7 are skipped, and the text "sprite" is a
    // value, not a key. Node c has no usable name of its own, yet its child is still visited. The
    // result is in alphabetical order.
    const auto layout = nlohmann::json::parse(R"({
        "name": "Form", "image": {"sprite": "bg"},
        "children": [
            {"name": "a", "image": {"sprite": "btn", "type": "sliced"},
             "components": [{"type": "SpriteHelper", "sprites": ["n1", "n2", 3]}]},
            {"name": "b", "button": {"sprite": "btn"}, "text": {"text": "sprite"}},
            {"name": "c", "image": {"sprite": 7}, "children": [{"image": {"sprite": "deep"}}]}
        ]})");
    EXPECT_EQ(fw::UiSpriteCache::SpritesOfLayout(layout),
              (std::vector<std::string>{"bg", "btn", "deep", "n1", "n2"}));
}

// Reads the raw bytes in binary mode without skipping whitespace. A file that cannot be opened
// gives an empty vector, which the decoder then refuses.
std::vector<std::uint8_t> FileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every picture the game ships, decoded both ways: the same format and the same bytes.
TEST(PngDecoder, GivesWhatSdlImageGivesForEveryShippedPicture) {
    int decoded = 0;
    for (const auto& entry : fs::recursive_directory_iterator(FRUVIA_ASSET_DIR)) {
        if (entry.path().extension() != ".png") {
            continue;
        }
        fw::SurfacePtr fast;
        // Unsupported counts as a failure here: no shipped picture may need the fallback.
        ASSERT_EQ(fw::PngDecoder::Decode(FileBytes(entry.path()), fast),
                  fw::PngDecoder::Result::Decoded)
            << entry.path();
        fw::SurfacePtr reference(IMG_Load(entry.path().c_str()));
        ASSERT_TRUE(reference) << entry.path();
        // Format and size are compared first, because the row length below is taken from one
        // surface and used for both.
        ASSERT_EQ(fast->format->format, reference->format->format) << entry.path();
        ASSERT_EQ(fast->w, reference->w);
        ASSERT_EQ(fast->h, reference->h);
        for (int y = 0; y < fast->h; ++y) {
            // Rows are compared one at a time over their visible bytes, since the two surfaces may
            // differ in pitch and the padding means nothing.
            ASSERT_EQ(
                std::memcmp(static_cast<const Uint8*>(fast->pixels) + y * fast->pitch,
                            static_cast<const Uint8*>(reference->pixels) + y * reference->pitch,
                            static_cast<std::size_t>(fast->w) * fast->format->BytesPerPixel),
                0)
                << entry.path() << " row " << y;
        }
        ++decoded;
    }
    // A wrong or empty folder would otherwise pass without comparing anything.
    EXPECT_GT(decoded, 0);
}

TEST(PngDecoder, LeavesWhatItDoesNotHandleOrDoubtsToSdlImage) {
    fwtest::TempDir dir;
    // An RGB picture (no alpha) it decodes; a palette picture and damaged files it does not.
    fw::SurfacePtr rgb(SDL_CreateRGBSurfaceWithFormat(0, 7, 5, 24, SDL_PIXELFORMAT_RGB24));
    for (int y = 0; y < 5; ++y) {
        // x counts bytes, not pixels: 7 pixels of 3 bytes make 21 per row, the length compared
        // further down.
        for (int x = 0; x < 21; ++x) {
            static_cast<Uint8*>(rgb->pixels)[y * rgb->pitch + x] =
                static_cast<Uint8>(x * 13 + y * 7);
        }
    }
    IMG_SavePNG(rgb.get(), (dir.Path() / "rgb.png").c_str());
    fw::SurfacePtr indexed(SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 8, SDL_PIXELFORMAT_INDEX8));
    IMG_SavePNG(indexed.get(), (dir.Path() / "indexed.png").c_str());
    WriteGradientPng(dir.Path() / "rgba.png", 9, 9);

    fw::SurfacePtr out;
    ASSERT_EQ(fw::PngDecoder::Decode(FileBytes(dir.Path() / "rgb.png"), out),
              fw::PngDecoder::Result::Decoded);
    fw::SurfacePtr reference(IMG_Load((dir.Path() / "rgb.png").c_str()));
    EXPECT_EQ(out->format->format, reference->format->format);
    for (int y = 0; y < 5; ++y) {
        EXPECT_EQ(std::memcmp(static_cast<Uint8*>(out->pixels) + y * out->pitch,
                              static_cast<Uint8*>(reference->pixels) + y * reference->pitch, 21),
                  0);
    }

    const std::vector<std::uint8_t> good = FileBytes(dir.Path() / "rgba.png");
    std::vector<std::uint8_t> badCrc = good;
    // The 8-byte signature and the chunk's length and type put the width at bytes 16 to 19,
    // highest byte first. Flipping the lowest bit of byte 19 turns 9 into 8 while the checksum
    // still belongs to 9.
    badCrc[8 + 8 + 3] ^= 1;  // a byte of the header's width
    // The closing IEND chunk takes 12 bytes, so cutting 20 also removes the last 8 bytes of the
    // chunk before it.
    std::vector<std::uint8_t> truncated(good.begin(), good.end() - 20);
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } refused[] = {
        {"palette", FileBytes(dir.Path() / "indexed.png")},
        {"bad checksum", badCrc},
        {"truncated", truncated},
        {"not a png", {'G', 'I', 'F', '8', '9', 'a'}},
        {"empty", {}},
    };
    for (const auto& c : refused) {
        fw::SurfacePtr none;
        // Damaged data gives the same answer as a format that is not handled, and the surface
        // stays empty, so a caller can pass the bytes on to SDL_image in either case.
        EXPECT_EQ(fw::PngDecoder::Decode(c.bytes, none), fw::PngDecoder::Result::Unsupported)
            << c.name;
        EXPECT_FALSE(none) << c.name;
    }
}

TEST(ResourceComponentWithoutApp, CompletesOnTheNextUpdateCallNotInsideTheRequest) {
    fwtest::TempDir dir;
    std::ofstream(dir.Path() / "a.txt") << "x";
    // No app and no renderer are needed for texts; the owner just has to call Update itself.
    fw::ResourceComponent res(dir.Path());
    int calls = 0;
    res.LoadAsset("Assets/a.txt", [&](const std::string&, const fw::LoadedAsset& a) {
        EXPECT_EQ(a.text, "x");
        ++calls;
    });
    // Even for a tiny file the callback does not run inside LoadAsset, so a caller can finish its
    // own setup before the answer comes.
    EXPECT_EQ(calls, 0);
    fw::FrameTime t;
    res.Update(t);
    EXPECT_EQ(calls, 1);
}

}  // namespace
