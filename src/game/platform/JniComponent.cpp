/*
 * Carries the game's platform requests to static Java methods and brings Java's answers back.
 * Outgoing calls look up the method by name and signature on the class loaded in the constructor,
 * and quietly fall back to a default when the environment, class or method is absent. Incoming
 * messages go from the native entry point into a global queue under a mutex, and a frame stage
 * empties that queue into the receiver. Each Java call is followed by an exception check, because
 * JNI allows almost no further calls while an exception is pending.
 */
#include "game/platform/JniComponent.h"

#if defined(__ANDROID__)

#include <SDL_system.h>

#include <cstdarg>
#include <deque>
#include <mutex>
#include <utility>

#include "framework/app/App.h"
#include "framework/log/Log.h"
#include "game/platform/PlatformComponentBase.h"

namespace tavrik {

namespace {

// Messages from the Java side: (receiver method, data). Filled on Java's threads, drained on
// the main thread.
std::mutex g_QueueMutex;
// Global rather than a member because the native entry point is a plain function with no component
// to hand. Take g_QueueMutex for every access. Messages that arrive before a component exists stay
// here until one delivers them.
std::deque<std::pair<std::string, std::string>> g_Queue;

// Call this after each step that can run Java code or fail a lookup. The exception is cleared and
// logged, so a failing Java method costs one warning instead of aborting the process at the next
// JNI call.
void ClearException(JNIEnv* env, const char* what) {
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        fw::Log::Warning(std::string("JniComponent: the Java call ") + what + " threw.");
    }
}

}  // namespace

JniComponent::JniComponent(PlatformComponentBase& receiver, fw::App& app)
    : m_Receiver(receiver), m_App(app) {
    // On this early return m_Class stays null and no stage is added, so queued messages are not
    // delivered either.
    JNIEnv* env = Env();
    if (env == nullptr) {
        fw::Log::Warning("JniComponent: no JNI environment; every call does nothing.");
        return;
    }
    // The app's classes are reachable through the activity's class loader, not FindClass on
    // the main thread.
    jobject activity = static_cast<jobject>(SDL_AndroidGetActivity());
    // The chain is activity, its class, getClassLoader, then loadClass. FindClass is enough for
    // java/lang/ClassLoader itself because that is a system class.
    jclass activityClass = env->GetObjectClass(activity);
    jmethodID getLoader =
        env->GetMethodID(activityClass, "getClassLoader", "()Ljava/lang/ClassLoader;");
    jobject loader = env->CallObjectMethod(activity, getLoader);
    jclass loaderClass = env->FindClass("java/lang/ClassLoader");
    jmethodID loadClass =
        env->GetMethodID(loaderClass, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;");
    // loadClass takes the dotted form of the name, as in "com.tavrik.service.JniService", whereas
    // FindClass wants slashes.
    jstring name = Text(env, PlatformComponentBase::ClassName());
    auto local = static_cast<jclass>(env->CallObjectMethod(loader, loadClass, name));
    // A class that is not found makes loadClass throw, so the exception must be cleared before the
    // null check and the calls below it.
    ClearException(env, "loadClass");
    if (local != nullptr) {
        // The local reference is valid only on this thread and within the current native call; the
        // global one keeps the class usable for the component's whole life, until the destructor
        // deletes it.
        m_Class = static_cast<jclass>(env->NewGlobalRef(local));
        env->DeleteLocalRef(local);
    } else {
        fw::Log::Warning("JniComponent: the Java class " + PlatformComponentBase::ClassName() +
                         " is missing; every call does nothing.");
    }
    // Local references are otherwise freed only when native code returns to Java, which the game's
    // main loop does not do between frames, so each one is released by hand here and in the
    // methods below.
    env->DeleteLocalRef(name);
    env->DeleteLocalRef(loaderClass);
    env->DeleteLocalRef(loader);
    env->DeleteLocalRef(activityClass);
    env->DeleteLocalRef(activity);
    // The stage is added even when the Java class was missing, so messages sent by Java still
    // arrive. The lambda holds this, which is why the destructor has to remove the stage.
    m_Stage = m_App.AddStage(fw::FrameStage::Input, "jni messages",
                             [this](const fw::FrameTime&) { Deliver(); });
}

// The stage goes first so that Deliver cannot run on a half-destroyed component. The class
// reference is then given back, which needs an environment.
JniComponent::~JniComponent() {
    m_App.RemoveStage(m_Stage);
    if (JNIEnv* env = Env(); env != nullptr && m_Class != nullptr) {
        env->DeleteGlobalRef(m_Class);
    }
}

// A JNIEnv belongs to one thread, so it is asked for at each use and must not be stored in a
// field.
JNIEnv* JniComponent::Env() const {
    return static_cast<JNIEnv*>(SDL_AndroidGetJNIEnv());
}

// The copy into std::string supplies the terminating zero that NewStringUTF needs and a view does
// not promise; text after an embedded zero is lost. The result is a local reference that the
// caller has to delete.
jstring JniComponent::Text(JNIEnv* env, std::string_view text) const {
    return env->NewStringUTF(std::string(text).c_str());
}

// Copies the characters before releasing them, so the result does not depend on the Java string. A
// null string becomes an empty one. The reference itself stays with the caller.
std::string JniComponent::FromJava(JNIEnv* env, jstring text) {
    if (text == nullptr) {
        return {};
    }
    const char* chars = env->GetStringUTFChars(text, nullptr);
    std::string result = chars != nullptr ? chars : "";
    env->ReleaseStringUTFChars(text, chars);
    return result;
}

// The variable arguments must match the signature in number, order and type, since the compiler
// cannot check them: "(II)V" needs exactly two jint values. That is why callers cast each argument
// to its JNI type. Strings are passed as jstring, made by Text beforehand.
void JniComponent::CallVoid(const char* method, const char* signature, ...) const {
    JNIEnv* env = Env();
    if (env == nullptr || m_Class == nullptr) {
        return;
    }
    jmethodID id = env->GetStaticMethodID(m_Class, method, signature);
    if (id == nullptr) {
        // A failed lookup leaves a NoSuchMethodError pending, so it is cleared even though nothing
        // was called.
        ClearException(env, method);
        return;
    }
    va_list args;
    va_start(args, signature);
    // The V form takes the va_list. Floats arrive in it as doubles through the usual promotion,
    // which is what JNI expects for an F parameter.
    env->CallStaticVoidMethodV(m_Class, id, args);
    va_end(args);
    ClearException(env, method);
}

void JniComponent::Deliver() {
    std::deque<std::pair<std::string, std::string>> messages;
    {
        std::lock_guard lock(g_QueueMutex);
        // Swapping empties the queue in one short step, and the handlers then run without the
        // lock. A Java thread is not held up by game code, and a message sent from within a
        // handler cannot deadlock; it waits for the next frame.
        messages.swap(g_Queue);
    }
    for (const auto& [receiver, data] : messages) {
        // The names are the strings Java passes as receiver and must match exactly, including
        // case. Adding a message type needs a branch here, or it ends in the warning.
        if (receiver == "AdStatusListen") {
            m_Receiver.AdStatusListen(data);
        } else if (receiver == "OnVideoAdReward") {
            m_Receiver.OnVideoAdReward(data);
        } else if (receiver == "LoginData") {
            m_Receiver.LoginData(data);
        } else if (receiver == "PaymentReturnData") {
            m_Receiver.PaymentReturnData(data);
        } else {
            fw::Log::Warning("JniComponent: message for unknown receiver '" + receiver + "'.");
        }
    }
}

void JniComponent::InitSdk(int type) {
    CallVoid("initSdk", "(I)V", static_cast<jint>(type));
}

void JniComponent::HideLogo() {
    CallVoid("hideLogo", "()V");
}

void JniComponent::Vibrate(int time) {
    CallVoid("vibrate", "(I)V", static_cast<jint>(time));
}

bool JniComponent::IsIphoneX() {
    JNIEnv* env = Env();
    if (env == nullptr || m_Class == nullptr) {
        return false;
    }
    jmethodID id = env->GetStaticMethodID(m_Class, "isIphoneX", "()Z");
    if (id == nullptr) {
        ClearException(env, "isIphoneX");
        return false;
    }
    // CallVoid discards results, so methods with an answer repeat its steps themselves: check
    // environment and class, look up, call, clear the exception.
    const jboolean result = env->CallStaticBooleanMethod(m_Class, id);
    ClearException(env, "isIphoneX");
    return result == JNI_TRUE;
}

std::string JniComponent::GetChannel() {
    JNIEnv* env = Env();
    if (env == nullptr || m_Class == nullptr) {
        return {};
    }
    jmethodID id = env->GetStaticMethodID(m_Class, "getChannel", "()Ljava/lang/String;");
    if (id == nullptr) {
        ClearException(env, "getChannel");
        return {};
    }
    auto text = static_cast<jstring>(env->CallStaticObjectMethod(m_Class, id));
    ClearException(env, "getChannel");
    // FromJava turns a null answer into an empty string, while DeleteLocalRef is only called for a
    // real reference.
    std::string channel = FromJava(env, text);
    if (text != nullptr) {
        env->DeleteLocalRef(text);
    }
    return channel;
}

void JniComponent::Login(int type) {
    CallVoid("onLogin", "(I)V", static_cast<jint>(type));
}

bool JniComponent::IsVisitor() {
    JNIEnv* env = Env();
    if (env == nullptr || m_Class == nullptr) {
        return false;
    }
    jmethodID id = env->GetStaticMethodID(m_Class, "isVisitor", "()Z");
    if (id == nullptr) {
        ClearException(env, "isVisitor");
        return false;
    }
    const jboolean result = env->CallStaticBooleanMethod(m_Class, id);
    ClearException(env, "isVisitor");
    return result == JNI_TRUE;
}

// Only the environment is checked here because Text needs it; CallVoid checks the class. The
// string is deleted after the call, when Java has finished with the argument.
void JniComponent::ShowAd(AdsType type, std::string_view placeId, float px, float py) {
    JNIEnv* env = Env();
    if (env == nullptr) {
        return;
    }
    jstring place = Text(env, placeId);
    CallVoid("showAd", "(ILjava/lang/String;FF)V", static_cast<jint>(type), place,
             static_cast<jfloat>(px), static_cast<jfloat>(py));
    env->DeleteLocalRef(place);
}

void JniComponent::CloseAd(AdsType type) {
    CallVoid("closeAd", "(I)V", static_cast<jint>(type));
}

void JniComponent::ToPay(int payId, int payType) {
    CallVoid("toPay", "(II)V", static_cast<jint>(payId), static_cast<jint>(payType));
}

void JniComponent::ToShare(std::string_view title, std::string_view content, std::string_view url) {
    JNIEnv* env = Env();
    if (env == nullptr) {
        return;
    }
    jstring t = Text(env, title);
    jstring c = Text(env, content);
    jstring u = Text(env, url);
    CallVoid("toShare", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", t, c, u);
    env->DeleteLocalRef(t);
    env->DeleteLocalRef(c);
    env->DeleteLocalRef(u);
}

// The default is returned when Java cannot be asked and also when it answers null. An empty string
// from Java counts as an answer and is kept. The default is passed to Java too, so the Java side
// may return it itself.
std::string JniComponent::GetAbTestKeyValue(std::string_view key, std::string_view defaultValue) {
    JNIEnv* env = Env();
    if (env == nullptr || m_Class == nullptr) {
        return std::string(defaultValue);
    }
    jmethodID id = env->GetStaticMethodID(
        m_Class, "getAbTestKeyValue", "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;");
    if (id == nullptr) {
        ClearException(env, "getAbTestKeyValue");
        return std::string(defaultValue);
    }
    jstring k = Text(env, key);
    jstring d = Text(env, defaultValue);
    auto text = static_cast<jstring>(env->CallStaticObjectMethod(m_Class, id, k, d));
    ClearException(env, "getAbTestKeyValue");
    std::string value = text != nullptr ? FromJava(env, text) : std::string(defaultValue);
    if (text != nullptr) {
        env->DeleteLocalRef(text);
    }
    env->DeleteLocalRef(k);
    env->DeleteLocalRef(d);
    return value;
}

void JniComponent::SentOrlEvent(std::string_view eventName, std::string_view values) {
    JNIEnv* env = Env();
    if (env == nullptr) {
        return;
    }
    jstring e = Text(env, eventName);
    jstring v = Text(env, values);
    CallVoid("sentOrlEvent", "(Ljava/lang/String;Ljava/lang/String;)V", e, v);
    env->DeleteLocalRef(e);
    env->DeleteLocalRef(v);
}

void JniComponent::CopyToClipboard(std::string_view input) {
    JNIEnv* env = Env();
    if (env == nullptr) {
        return;
    }
    jstring text = Text(env, input);
    CallVoid("copyTextToClipboard", "(Ljava/lang/String;)V", text);
    env->DeleteLocalRef(text);
}

}  // namespace tavrik

// The Java side's way back: JniService.nativeSendMessage(receiver, data).
extern "C" JNIEXPORT void JNICALL Java_com_tavrik_service_JniService_nativeSendMessage(
    JNIEnv* env, jclass, jstring receiver, jstring data) {
    // Copies the text out while the call lasts, since the jstring arguments are local references
    // that end with it. It uses the env passed in, which belongs to the calling Java thread.
    auto read = [env](jstring text) {
        if (text == nullptr) {
            return std::string();
        }
        const char* chars = env->GetStringUTFChars(text, nullptr);
        std::string result = chars != nullptr ? chars : "";
        env->ReleaseStringUTFChars(text, chars);
        return result;
    };
    // Only queues: the receiver is not touched here because this may be any Java thread. Deliver
    // picks the pair up on the main thread.
    std::lock_guard lock(tavrik::g_QueueMutex);
    tavrik::g_Queue.emplace_back(read(receiver), read(data));
}

#endif  // defined(__ANDROID__)
