/*
 * Follows UI forms from the open request to pooling or shutdown in a running app. Layout files
 * name a RecordingForm as their logic; a factory registered in SetUp attaches it, and its
 * overrides write the calls it receives into one static journal. Tests ask for forms, let the
 * driver run frames, then compare the journal, the event lists and the component's own queries.
 * Frame counts matter: opening finishes on a later frame, and events arrive on the one after that,
 * while closing acts at once and leaves recycling for later.
 */
#include "framework/ui/UIComponent.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <any>
#include <cstring>
#include <string>
#include <vector>

#include "UiFixture.h"
#include "framework/core/ComponentFactory.h"
#include "framework/resource/ResourceComponent.h"
#include "framework/ui/Canvas.h"
#include "framework/ui/CloseUIFormCompleteEventArgs.h"
#include "framework/ui/OpenUIFormFailureEventArgs.h"
#include "framework/ui/OpenUIFormSuccessEventArgs.h"
#include "framework/ui/UiSpriteCache.h"

namespace {

// A form logic that writes every call into a shared journal as "<name>:<call>".
class RecordingForm : public fw::UIFormLogic {
public:
    // One list for all instances shows the order of calls between forms, and being static it can
    // still be read after the forms are destroyed.
    static std::vector<std::string>& Journal() {
        static std::vector<std::string> j;
        return j;
    }
    // Set from the layout when the component is created, so that forms of the same type can be
    // told apart.
    std::string label = "?";
    // Lets a test run code in the middle of the component's update loop.
    std::function<void()> onUpdate;

    void OnInit(const std::any& d) override { Log("init", d); }
    void OnOpen(const std::any& d) override { Log("open", d); }
    void OnClose(bool shutdown, const std::any&) override {
        // The user data is left out of the journal, so a close called with 9 still reads "close".
        Log(shutdown ? "close-shutdown" : "close", {});
    }
    void OnRecycle() override { Log("recycle", {}); }
    void OnPause() override {
        // Pause and resume run the base version before they record; the other overrides just
        // record or count.
        fw::UIFormLogic::OnPause();
        Log("pause", {});
    }
    void OnResume() override {
        fw::UIFormLogic::OnResume();
        Log("resume", {});
    }
    void OnCover() override { Log("cover", {}); }
    void OnReveal() override { Log("reveal", {}); }
    void OnRefocus(const std::any&) override { Log("refocus", {}); }
    void OnUpdate(const fw::FrameTime&) override {
        // Updates are counted and kept out of the journal, where an entry per frame would drown
        // the other calls. The count goes up before the hook runs.
        ++updates;
        // Calling an empty std::function throws, and most forms have no hook.
        if (onUpdate) {
            onUpdate();
        }
    }
    void OnDepthChanged(int groupDepth, int depth) override {
        Log("depth" + std::to_string(groupDepth) + "." + std::to_string(depth), {});
    }
    int updates = 0;

private:
    void Log(const std::string& what, const std::any& d) {
        std::string s = label + ":" + what;
        // The pointer form of any_cast gives null for an empty or non-int value and does not
        // throw. A 5 is written as "a:init(5)", no data as "a:init".
        if (const int* v = std::any_cast<int>(&d)) {
            s += "(" + std::to_string(*v) + ")";
        }
        Journal().push_back(s);
    }
};

class FormLifecycle : public uitest::UiFixture {
protected:
    // The base comes first because it creates the app used below. The factory must be registered
    // before a form whose layout names it is opened.
    void SetUp() override {
        UiFixture::SetUp();
        // The journal is static and would otherwise carry entries over from an earlier test.
        RecordingForm::Journal().clear();
        fw::ComponentFactory::Register(
            "RecordingForm", [](fw::Node& n, const nlohmann::json& p, const fw::FactoryContext&) {
                n.AddComponent<RecordingForm>()->label = p.value("label", std::string("?"));
            });
        m_A = WriteForm("A", Layout("A", "a"));
        m_B = WriteForm("B", Layout("B", "b"));
        m_Pauser = WriteForm("P", Layout("P", "p"));
        auto& events = m_App->Event();
        // The handlers carry this fixture as their owner, which lets TearDown remove them
        // together. The static casts rely on each handler being subscribed under the id of the
        // type it casts to.
        events.Subscribe(
            fw::OpenUIFormSuccessEventArgs::EventId(),
            fw::EventHandler(this, 1, [this](fw::EventSender, const fw::GameEventArgs& e) {
                m_Opened.push_back(
                    static_cast<const fw::OpenUIFormSuccessEventArgs&>(e).SerialId());
            }));
        events.Subscribe(
            fw::OpenUIFormFailureEventArgs::EventId(),
            fw::EventHandler(this, 2, [this](fw::EventSender, const fw::GameEventArgs& e) {
                m_Failed.push_back(
                    static_cast<const fw::OpenUIFormFailureEventArgs&>(e).ErrorMessage());
            }));
        events.Subscribe(
            fw::CloseUIFormCompleteEventArgs::EventId(),
            fw::EventHandler(this, 3, [this](fw::EventSender, const fw::GameEventArgs& e) {
                m_Closed.push_back(
                    static_cast<const fw::CloseUIFormCompleteEventArgs&>(e).SerialId());
            }));
    }
    // The handlers go while the app still exists. The factory is shared by the whole process, so
    // its entry is removed last, once the base has shut down.
    void TearDown() override {
        m_App->Event().UnsubscribeAll(this);
        UiFixture::TearDown();
        fw::ComponentFactory::Unregister("RecordingForm");
    }
    static std::string Layout(const std::string& name, const std::string& label) {
        // Both arguments are pasted into the JSON without escaping, so they must hold no quotes or
        // backslashes.
        return R"({"name": ")" + name + R"(", "logic": {"type": "RecordingForm", "label": ")" +
               label + R"("}, "children": [{"name": "Child", "canvas": 7}]})";
    }
    // Gives null when the open form has another logic type; the tests call it once the form is
    // known to be open.
    RecordingForm* Form(const std::string& asset) {
        return dynamic_cast<RecordingForm*>(m_Ui->GetUIForm(asset));
    }
    // Copies and clears in one go, so that the next check sees just the calls made since this one.
    std::vector<std::string> TakeJournal() {
        auto j = RecordingForm::Journal();
        RecordingForm::Journal().clear();
        return j;
    }

    // Asset paths of the layouts written in SetUp, which is what the open calls take.
    std::string m_A, m_B, m_Pauser;
    std::vector<int> m_Opened;
    std::vector<std::string> m_Failed;
    std::vector<int> m_Closed;
};

using Strings = std::vector<std::string>;

bool SamePixels(const SDL_Surface& a, const SDL_Surface& b) {
    if (a.w != b.w || a.h != b.h || a.format->format != b.format->format) {
        return false;
    }
    for (int y = 0; y < a.h; ++y) {
        // Rows are compared one by one because the pitch may include padding bytes that have no
        // defined content.
        if (std::memcmp(static_cast<const Uint8*>(a.pixels) + y * a.pitch,
                        static_cast<const Uint8*>(b.pixels) + y * b.pitch,
                        static_cast<std::size_t>(a.w) * a.format->BytesPerPixel) != 0) {
            return false;
        }
    }
    return true;
}

TEST_F(FormLifecycle, OpeningCompletesOnALaterFrameAndInstancesAreReused) {
    // The 5 is user data that comes back in init and open below. The returned serial id is valid
    // at once, even though no instance exists yet.
    const int id = m_Ui->OpenUIForm(m_A, "Default", 0, false, std::any(5));
    EXPECT_GT(id, 0);
    EXPECT_TRUE(m_Ui->IsLoadingUIForm(id));
    EXPECT_TRUE(m_Ui->IsLoadingUIForm(m_A));
    EXPECT_FALSE(m_Ui->HasUIForm(m_A));
    EXPECT_TRUE(RecordingForm::Journal().empty());

    m_Driver->WaitFrames(1);
    EXPECT_TRUE(m_Ui->HasUIForm(id));
    EXPECT_FALSE(m_Ui->IsLoadingUIForm(id));
    // This is the full order for a first opening; tests further down rely on parts of it.
    EXPECT_EQ(TakeJournal(),
              (Strings{"a:init(5)", "a:open(5)", "a:resume", "a:reveal", "a:depth0.0"}));
    m_Driver->WaitFrames(1);  // the success event is delivered at the next events stage
    EXPECT_EQ(m_Opened, std::vector<int>{id});

    RecordingForm* first = Form(m_A);
    m_Ui->CloseUIForm(id, std::any(9));
    EXPECT_FALSE(m_Ui->HasUIForm(id));
    // The closed instance is hidden but not destroyed, so the pointer taken before the close is
    // still good.
    EXPECT_FALSE(first->GetNode()->ActiveSelf());
    EXPECT_EQ(TakeJournal(), (Strings{"a:cover", "a:pause", "a:close"}));
    // Recycling waits for the next frame, and with it comes the move into the pool.
    m_Driver->WaitFrames(1);
    EXPECT_EQ(TakeJournal(), Strings{"a:recycle"});
    EXPECT_EQ(m_Closed, std::vector<int>{id});
    EXPECT_EQ(m_Ui->PooledCount(), 1u);

    // The second opening reuses the instance: no init, the new user data, a new serial id.
    const int again = m_Ui->OpenUIForm(m_A, "Default", 0, false, std::any(6));
    // Ids belong to an opening and not to an instance, so an old id can not reach the form after
    // it is reused.
    EXPECT_NE(again, id);
    m_Driver->WaitFrames(1);
    EXPECT_EQ(Form(m_A), first);
    EXPECT_EQ(first->SerialId(), again);
    EXPECT_EQ(TakeJournal(), (Strings{"a:open(6)", "a:resume", "a:reveal", "a:depth0.0"}));
    EXPECT_EQ(m_Ui->PooledCount(), 0u);
}

// Two forms showing the home screen's background (a big picture) under a small panel.
TEST_F(FormLifecycle, ABigPictureGoesWithTheLastFormShowingItAndComesBackAsBefore) {
    const std::string layout =
        R"({"name": "Pic", "logic": {"type": "RecordingForm", "label": "p"},
            "children": [{"name": "Bg", "image": {"sprite": "bg_home"}},
            {"name": "Panel", "rect": {"anchor": "center", "size": [300, 300]},
             "image": {"sprite": "panel", "type": "sliced"}}]})";
    const std::string one = WriteForm("Pic1", layout);
    const std::string two = WriteForm("Pic2", layout);
    const std::string bg = m_Ui->Sprites().PathOf("bg_home");
    const std::string panel = m_Ui->Sprites().PathOf("panel");
    struct Case {
        const char* what;
        bool lent;  // someone took the texture's pointer
    };
    for (const Case c : {Case{"held by the cache only", false}, Case{"lent", true}}) {
        SCOPED_TRACE(c.what);
        // Asking for the texture hands out its raw pointer. From then on it must not be freed
        // behind the caller's back.
        SDL_Texture* raw = c.lent ? m_Resources->GetTexture(bg) : nullptr;
        const int first = m_Ui->OpenUIForm(one, "Default");
        m_Driver->WaitFrames(2);
        const auto shown = m_Driver->Capture();
        ASSERT_TRUE(m_Resources->HasTexture(bg));

        // Opened in another group, so the first form stays open and goes on using the picture.
        const int second = m_Ui->OpenUIForm(two, "Top");
        m_Driver->WaitFrames(2);
        m_Ui->CloseUIForm(second);
        m_Driver->WaitFrames(2);
        EXPECT_TRUE(m_Resources->HasTexture(bg)) << "still shown by the first";
        m_Ui->CloseUIForm(first);
        m_Driver->WaitFrames(2);
        // With no pointer lent the texture is gone after the last close; with one lent it stays.
        EXPECT_EQ(m_Resources->HasTexture(bg), c.lent);
        EXPECT_TRUE(m_Resources->HasTexture(panel)) << "small pictures stay";
        EXPECT_EQ(m_Ui->PooledCount(), 2u) << "the instances are kept, without it";
        if (raw) {
            // Reading the size through the lent pointer shows that it still refers to a live
            // texture.
            EXPECT_EQ(fw::ResourceComponent::TextureSize(raw), (fw::Vec2{720.f, 1280.f}));
        }

        RecordingForm::Journal().clear();
        const int again = m_Ui->OpenUIForm(one, "Default");
        m_Driver->WaitFrames(1);
        ASSERT_TRUE(m_Ui->HasUIForm(again));
        // A new instance would have recorded "p:init" before it.
        EXPECT_EQ(TakeJournal().front(), "p:open") << "the kept instance, not a new one";
        const auto reopened = m_Driver->Capture();  // the first frame drawn with it open
        ASSERT_TRUE(shown && reopened);
        // The picture has to be loaded again before that frame is drawn, or the background would
        // be missing from it.
        EXPECT_TRUE(SamePixels(*reopened, *shown));
        m_Ui->CloseUIForm(again);
        // Returns the form to the pool, so that the second case also begins with nothing open.
        m_Driver->WaitFrames(2);
        if (c.lent) {
            m_Resources->ReleaseTexture(bg);  // the next case starts without it
        }
    }
    EXPECT_TRUE(m_Warnings->Lines().empty());
}

TEST_F(FormLifecycle, CoverPauseAndDepthFollowTheStack) {
    m_Ui->OpenUIForm(m_A, "Default");
    m_Driver->WaitFrames(1);
    m_Ui->OpenUIForm(m_B, "Default");
    m_Driver->WaitFrames(1);
    // Drops the entries from opening the first two forms; the comparison below is about the third.
    TakeJournal();
    EXPECT_EQ(Form(m_B)->DepthInUIGroup(), 1);
    EXPECT_EQ(Form(m_A)->DepthInUIGroup(), 0);
    // Being covered alone does not pause a form; that takes a form above it that was opened with
    // the pause flag.
    EXPECT_TRUE(Form(m_A)->IsCovered());
    EXPECT_FALSE(Form(m_A)->IsPaused());

    // A form that pauses covered forms: everything below it pauses (and hides).
    m_Ui->OpenUIForm(m_Pauser, "Default", 0, true);
    m_Driver->WaitFrames(1);
    const Strings j = TakeJournal();
    // The group is walked from the top down. b is newly covered and gets both calls, while a was
    // already covered by b and is just paused. The depth call reads "depth<group>.<place>",
    // counted from the bottom.
    EXPECT_EQ(j, (Strings{"p:init", "p:open", "p:resume", "p:reveal", "p:depth0.2", "b:cover",
                          "b:pause", "b:depth0.1", "a:pause", "a:depth0.0"}));
    EXPECT_TRUE(Form(m_A)->IsPaused());
    EXPECT_TRUE(Form(m_B)->IsPaused());
    EXPECT_FALSE(Form(m_A)->GetNode()->ActiveSelf());
    const int updatesA = Form(m_A)->updates;
    const int updatesP = Form(m_Pauser)->updates;
    m_Driver->WaitFrames(3);
    // A paused form gets no updates, while the one on top gets one for each frame.
    EXPECT_EQ(Form(m_A)->updates, updatesA);
    EXPECT_EQ(Form(m_Pauser)->updates, updatesP + 3);

    // Closing takes effect without waiting for a frame. a resumes although b still covers it,
    // because nothing above it asks for a pause any more.
    m_Ui->CloseUIForm(*Form(m_Pauser));
    EXPECT_FALSE(Form(m_A)->IsPaused());
    EXPECT_TRUE(Form(m_A)->GetNode()->ActiveSelf());
    EXPECT_FALSE(Form(m_B)->IsCovered());
    EXPECT_EQ(Form(m_B)->DepthInUIGroup(), 1);
}

TEST_F(FormLifecycle, RefocusMovesAFormToTheTop) {
    m_Ui->OpenUIForm(m_A, "Default");
    m_Ui->OpenUIForm(m_B, "Default");
    m_Driver->WaitFrames(1);
    EXPECT_EQ(m_Ui->GetUIGroup("Default")->CurrentUIForm(), Form(m_B));
    TakeJournal();
    m_Ui->RefocusUIForm(*Form(m_A));
    EXPECT_EQ(m_Ui->GetUIGroup("Default")->CurrentUIForm(), Form(m_A));
    // The new top is handled first, then the form it covers, and the refocus call comes last, when
    // the stack has settled.
    EXPECT_EQ(TakeJournal(),
              (Strings{"a:reveal", "a:depth0.1", "b:cover", "b:depth0.0", "a:refocus"}));
    // The node order follows, so the refocused form draws on top.
    EXPECT_EQ(Form(m_A)->GetNode()->SiblingIndex(), 1);
}

TEST_F(FormLifecycle, ClosingWhileLoadingCancelsAndBadIdsWarn) {
    const int id = m_Ui->OpenUIForm(m_A, "Default");
    // The load is still pending, so this cancels it: no instance is made, and neither a success
    // nor a close event follows.
    m_Ui->CloseUIForm(id);
    // Longer than an opening needs, so a load that finished in spite of the cancel would show up.
    m_Driver->WaitFrames(3);
    EXPECT_FALSE(m_Ui->HasUIForm(m_A));
    EXPECT_TRUE(RecordingForm::Journal().empty());
    EXPECT_TRUE(m_Opened.empty());
    EXPECT_TRUE(m_Closed.empty());

    m_Ui->CloseUIForm(12345);
    // An unknown id is just warned about, whereas an unknown group or an empty asset name throws
    // when opening.
    EXPECT_GT(m_Warnings->Count("Can not find UI form '12345'."), 0);
    EXPECT_THROW(m_Ui->OpenUIForm(m_A, "NoSuchGroup"), std::invalid_argument);
    EXPECT_THROW(m_Ui->OpenUIForm("", "Default"), std::invalid_argument);
}

TEST_F(FormLifecycle, AMissingOrBrokenLayoutFailsWithAnEvent) {
    // Even a layout that does not exist gets an id; the failure is reported later by event and not
    // by the call.
    const int missing = m_Ui->OpenUIForm(std::string(uitest::kForms) + "Nope.json", "Default");
    const std::string broken = WriteForm("Broken", R"({"name": "Broken", "image": {"sprite": 3}})");
    m_Ui->OpenUIForm(broken, "Default");
    m_Driver->WaitFrames(2);
    EXPECT_FALSE(m_Ui->HasUIForm(missing));
    ASSERT_EQ(m_Failed.size(), 2u);
    EXPECT_NE(m_Failed[0].find("Nope.json"), std::string::npos);
    // The message leads from the file to the node and then through the nested fields, so a layout
    // error can be found from the text alone.
    EXPECT_NE(m_Failed[1].find("Broken.json: node 'Broken': field 'image': field 'sprite'"),
              std::string::npos)
        << m_Failed[1];
}

TEST_F(FormLifecycle, RequestsDuringAnUpdateTakeEffectNextFrame) {
    m_Ui->OpenUIForm(m_A, "Default");
    m_Driver->WaitFrames(1);
    int serial = 0;
    // The hook runs on each update, so the check on serial keeps it from opening a form every
    // frame.
    Form(m_A)->onUpdate = [&] {
        if (serial == 0) {
            serial = m_Ui->OpenUIForm(m_B, "Top");
        }
    };
    m_Driver->WaitFrames(1);
    // A request made inside the loop is not finished within the same frame, which keeps the set of
    // forms stable while it is being walked.
    EXPECT_TRUE(m_Ui->IsLoadingUIForm(serial));
    EXPECT_FALSE(m_Ui->HasUIForm(serial));
    m_Driver->WaitFrames(1);
    EXPECT_TRUE(m_Ui->HasUIForm(serial));

    // A form that closes another during the update loop: the closed one is skipped this frame.
    Form(m_A)->onUpdate = nullptr;
    RecordingForm* b = Form(m_B);
    const int before = b->updates;
    Form(m_A)->onUpdate = [&] {
        // The hook outlives the close, and the check keeps it from closing the same form twice.
        if (m_Ui->IsValidUIForm(b)) {
            m_Ui->CloseUIForm(*b);
        }
    };
    m_Driver->WaitFrames(1);
    // "Top" updates after "Default": b was closed first and never updated again.
    EXPECT_EQ(b->updates, before);

    // One whose node dies outright in the loop is skipped too (its logic is gone).
    Form(m_A)->onUpdate = nullptr;
    m_Ui->OpenUIForm(m_B, "Top");
    m_Driver->WaitFrames(1);
    fw::Node* doomed = Form(m_B)->GetNode();
    Form(m_A)->onUpdate = [&] {
        if (doomed != nullptr) {
            // Release hands over ownership and reset destroys the node on the spot, in the middle
            // of the loop, unlike a close, which keeps the instance. Clearing the pointer makes
            // this happen once.
            doomed->Release().reset();
            doomed = nullptr;
        }
    };
    m_Driver->WaitFrames(1);
    EXPECT_FALSE(m_Ui->HasUIForm(m_B));
}

TEST_F(FormLifecycle, ShutdownClosesOpenForms) {
    m_Ui->OpenUIForm(m_A, "Default");
    m_Driver->WaitFrames(1);
    TakeJournal();
    // Destroying the component closes its open forms with the shutdown flag set, which the journal
    // shows as "close-shutdown". No recycle call follows.
    m_Ui.reset();
    EXPECT_EQ(TakeJournal(), (Strings{"a:cover", "a:pause", "a:close-shutdown"}));
}

TEST_F(FormLifecycle, MultipleInstancesOfOneAssetOpenSideBySide) {
    const int one = m_Ui->OpenUIForm(m_A, "Default");
    const int two = m_Ui->OpenUIForm(m_A, "Default");
    m_Driver->WaitFrames(1);
    // Both instances share an asset path, so they are told apart by serial id, and closing one
    // must leave the other open.
    auto forms = m_Ui->GetUIForms(m_A);
    ASSERT_EQ(forms.size(), 2u);
    EXPECT_NE(forms[0], forms[1]);
    EXPECT_TRUE(m_Ui->HasUIForm(one));
    EXPECT_TRUE(m_Ui->HasUIForm(two));
    m_Ui->CloseUIForm(one);
    EXPECT_TRUE(m_Ui->HasUIForm(two));
    EXPECT_EQ(m_Ui->GetUIForms(m_A).size(), 1u);
}

}  // namespace
