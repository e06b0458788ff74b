#pragma once

#include <gtest/gtest.h>

#include <any>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "framework/app/App.h"
#include "framework/net/HttpClient.h"
#include "framework/net/WebRequestComponent.h"
#include "game/net/CommandDelegate.h"
#include "game/net/CommandHandler.h"
#include "game/net/CommandService.h"
#include "game/net/GMTimeUtils.h"
#include "game/net/NetData.h"
#include "game/net/NetJson.h"
#include "game/net/NetService.h"
#include "game/shell/GMConfigComponent.h"
#include "game/shell/GameEntryBase.h"
#include "game/util/StringUtils.h"
#include "support/TempDir.h"

namespace nettest {

// What one command request's callback received.
struct Outcome {
    int calls = 0;
    tavrik::CallBackStatus status = tavrik::CallBackStatus::CALL_CLOSE;
    std::any parameter;
    std::int32_t errorCode = 0;

    tavrik::NetData::CallBack Callback() {
        return [this](tavrik::CallBackStatus s, const std::any& p) {
            ++calls;
            status = s;
            parameter = p;
            if (const auto* nd = std::any_cast<std::shared_ptr<tavrik::NetData>>(&p)) {
                errorCode = (*nd)->ErrorCode();
            }
        };
    }
    bool Succeeded() const { return calls == 1 && status == tavrik::CallBackStatus::CALL_SUCCESS; }
    bool Failed() const { return calls == 1 && status == tavrik::CallBackStatus::CALL_FALIED; }
};

// A headless app with the registry, a configuration, the HTTP client, the web-request
// facility and fresh server-layer singletons. The game clock runs on a monotonic source the
// test moves (Advance) on top of real time, so time-outs need no waiting.
//
// With attachClient false the client is never polled: requests go out to nowhere and replies
// are injected by the test.
class NetFixture : public ::testing::Test {
protected:
    explicit NetFixture(bool attachClient = true) : m_AttachClient(attachClient) {}

    void SetUp() override {
        tavrik::StringUtils::Reset();
        tavrik::NetData::ResetStatics();
        ResetServices();
        tavrik::GMTimeUtils::Reset(
            [this] { return std::chrono::steady_clock::now().time_since_epoch() + m_Offset; });

        fw::AppOptions options;
        options.headless = true;
        options.dataDir = m_Dir.Path().string();
        options.assetDir = m_Dir.Path().string();
        m_App = std::make_unique<fw::App>(options);
        m_App->Init();
        m_Config.SetDataDirectory(m_Dir.Path());
        m_Config.ServerUrl = "http://127.0.0.1:9/";  // discard port: never reached in unit tests
        m_Config.TestServerUrl = "http://127.0.0.1:10/";
        m_Config.ShowNetDataLog = true;

        tavrik::GameEntryBase::Init();
        tavrik::GameEntryBase::App() = m_App.get();
        tavrik::GameEntryBase::Event() = &m_App->Event();
        tavrik::GameEntryBase::Timer() = &m_App->Timer();
        tavrik::GameEntryBase::GmConfig() = &m_Config;

        m_Client = std::make_unique<fw::HttpClient>();
        if (m_AttachClient) {
            m_Client->Attach(*m_App);
        }
        m_Web = std::make_unique<fw::WebRequestComponent>(*m_Client, &m_App->Event());
        tavrik::GameEntryBase::WebRequest() = m_Web.get();
    }

    void TearDown() override {
        ResetServices();
        m_Web.reset();
        m_Client.reset();
        tavrik::GameEntryBase::Init();
        m_App.reset();
        tavrik::GMTimeUtils::Reset();
        tavrik::NetData::ResetStatics();
        tavrik::StringUtils::Reset();
    }

    static void ResetServices() {
        tavrik::CommandHandler::Reset();
        tavrik::CommandService::Reset();
        tavrik::NetService::Reset();
        tavrik::CommandDelegate::Delegate() = nullptr;
    }

    // Moves the game clock forward (milliseconds) without waiting.
    void Advance(std::int64_t millis) { m_Offset += std::chrono::milliseconds(millis); }

    // Runs frames until done() holds or `seconds` of wall time pass; returns done().
    bool RunUntil(const std::function<bool()>& done, double seconds = 10.0) {
        const auto deadline = std::chrono::steady_clock::now() +
                              std::chrono::milliseconds(static_cast<int>(seconds * 1000));
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            m_App->RunFrames(1);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return true;
    }
    // Runs a few more frames (so that anything wrongly delivered twice would show).
    void Settle(int frames = 10) {
        for (int i = 0; i < frames; ++i) {
            m_App->RunFrames(1);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    }

    // Sends a command through the handler path without the handler's own start-up request.
    std::shared_ptr<tavrik::NetData> Send(const std::string& command, Outcome& outcome,
                                          const std::string& urlStr = {}) {
        auto nd =
            std::make_shared<tavrik::NetData>(command, nullptr, outcome.Callback(), false, true);
        nd->UrlStr = urlStr;
        tavrik::CommandService::Instance().AddExecuteCommand(nd);
        return nd;
    }

    bool m_AttachClient;
    fwtest::TempDir m_Dir;
    std::chrono::nanoseconds m_Offset{0};
    std::unique_ptr<fw::App> m_App;
    tavrik::GMConfigComponent m_Config;
    std::unique_ptr<fw::HttpClient> m_Client;
    std::unique_ptr<fw::WebRequestComponent> m_Web;
};

// The index ("mTimestamp") of a request as a stub server receives it: the requestMsg form field,
// decoded. Empty when the body is not a request envelope.
inline std::string RequestIndex(const std::string& requestMsg) {
    try {
        const auto envelope =
            tavrik::NetJson::Parse(tavrik::StringUtils::DecompressString(requestMsg));
        return envelope->at("mTimestamp").get<std::string>();
    } catch (const std::exception&) {
        return "";
    }
}

}  // namespace nettest
