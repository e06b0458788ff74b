#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

namespace fwtest {

// A tiny HTTP server on 127.0.0.1 and a free port, running on its own thread for one test.
// Routes are added on Http() before Start(). Hold() gives a handler that blocks until the
// server is stopped, for stalled-connection cases.
class LoopbackServer {
public:
    LoopbackServer() : m_Owned(std::make_unique<httplib::Server>()), m_Http(*m_Owned) {}
    // Serves through a server made elsewhere (an SSLServer).
    explicit LoopbackServer(std::unique_ptr<httplib::Server> server)
        : m_Owned(std::move(server)), m_Http(*m_Owned) {}
    ~LoopbackServer() { Stop(); }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    httplib::Server& Http() { return m_Http; }

    void Start() {
        m_Port = m_Http.bind_to_any_port("127.0.0.1");
        if (m_Port <= 0) {
            throw std::runtime_error("LoopbackServer: cannot bind 127.0.0.1");
        }
        m_Thread = std::thread([this] { m_Http.listen_after_bind(); });
        // stop() only works once the accept loop runs.
        while (!m_Http.is_running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    void Stop() {
        {
            std::lock_guard lock(m_Mutex);
            m_Released = true;
        }
        m_Cv.notify_all();
        m_Http.stop();
        if (m_Thread.joinable()) {
            m_Thread.join();
        }
    }
    // Blocks the calling handler until Stop().
    void Hold() {
        std::unique_lock lock(m_Mutex);
        m_Cv.wait(lock, [this] { return m_Released; });
    }

    int Port() const { return m_Port; }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(m_Port) + path;
    }

private:
    std::unique_ptr<httplib::Server> m_Owned;
    httplib::Server& m_Http;
    std::thread m_Thread;
    int m_Port = 0;
    std::mutex m_Mutex;
    std::condition_variable m_Cv;
    bool m_Released = false;
};

}  // namespace fwtest
