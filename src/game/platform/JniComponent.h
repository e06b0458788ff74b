#pragma once

// The Android bridge exists only in Android builds; a desktop build has no Java host to call,
// so it must not pretend to.
#if defined(__ANDROID__)

#include <jni.h>

#include <string>

#include "game/platform/PlatformInterface.h"

namespace fw {
class App;
}

namespace tavrik {

class PlatformComponentBase;

// The platform bridge of Android builds: each operation calls a static method of the host's
// Java class (PlatformComponentBase::ClassName(), "com.tavrik.service.JniService"). The Java
// side answers through JniService.nativeSendMessage(receiver, data), which may run on any
// thread; the messages are queued and handed to the platform component on the main thread at
// the start of each frame. CheckVersion, SubmitScore, OpenLeaderboards and JoinQQGroup call
// nothing. The game's platform component creates GamePlatformBridge, never this class; a build
// that wants it overrides PlatformComponentBase::CreatePlatform.
class JniComponent final : public PlatformInterface {
public:
    // receiver: gets the Java side's messages. app: the frame loop that delivers them.
    JniComponent(PlatformComponentBase& receiver, fw::App& app);
    ~JniComponent() override;

    void InitSdk(int type) override;
    void HideLogo() override;
    void Vibrate(int time) override;
    void CheckVersion() override {}
    bool IsIphoneX() override;
    std::string GetChannel() override;
    void Login(int type) override;
    bool IsVisitor() override;
    void ShowAd(AdsType type, std::string_view placeId, float px, float py) override;
    void CloseAd(AdsType type) override;
    void ToPay(int payId, int payType) override;
    void SubmitScore(int, std::int64_t) override {}
    void OpenLeaderboards() override {}
    void ToShare(std::string_view title, std::string_view content, std::string_view url) override;
    std::string GetAbTestKeyValue(std::string_view key, std::string_view defaultValue) override;
    void SentOrlEvent(std::string_view eventName, std::string_view values) override;
    void ShowIOSStarWindow() override {}
    void Rate(int) override {}
    bool JoinQQGroup(std::string_view) override { return false; }
    void CopyToClipboard(std::string_view input) override;
    void SavePhotoAlubm(std::string_view) override {}
    void SendTalkingDataEvent(std::string_view,
                              const std::map<std::string, std::string>&) override {}

private:
    JNIEnv* Env() const;
    jclass Class() const { return m_Class; }
    jstring Text(JNIEnv* env, std::string_view text) const;
    static std::string FromJava(JNIEnv* env, jstring text);
    void CallVoid(const char* method, const char* signature, ...) const;
    void Deliver();

    PlatformComponentBase& m_Receiver;
    fw::App& m_App;
    jclass m_Class = nullptr;  // global reference
    int m_Stage = 0;
};

}  // namespace tavrik

#endif  // defined(__ANDROID__)
