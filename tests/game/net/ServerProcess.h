#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace nettest {

// Runs fruvia-server as a child process on a free loopback port (--port 0) and reads the port
// from its "listening on" line. Stop() sends SIGTERM and returns the exit status.
class ServerProcess {
public:
    explicit ServerProcess(std::vector<std::string> extraArgs) {
        std::vector<std::string> args = {FRUVIA_SERVER_EXE, "--port", "0"};
        args.insert(args.end(), extraArgs.begin(), extraArgs.end());
        std::vector<char*> argv;
        for (std::string& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);

        int fds[2];
        if (pipe(fds) != 0) {
            throw std::runtime_error("pipe failed");
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        const int rc = posix_spawn(&m_Pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        m_Out = fds[0];
        if (rc != 0) {
            close(m_Out);
            throw std::runtime_error(std::string("cannot start ") + FRUVIA_SERVER_EXE);
        }
        const std::string marker = "listening on 127.0.0.1:";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (m_Output.find('\n', m_Output.find(marker)) == std::string::npos ||
               m_Output.find(marker) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline || !ReadSome(100)) {
                Stop();
                throw std::runtime_error("fruvia-server did not start: " + m_Output);
            }
        }
        m_Port = std::stoi(m_Output.substr(m_Output.find(marker) + marker.size()));
    }
    ~ServerProcess() { Stop(); }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    int Port() const { return m_Port; }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_Port) + "/"; }

    // SIGTERM, then waits; the exit code (-1 when it died otherwise).
    int Stop() {
        if (m_Pid > 0) {
            kill(m_Pid, SIGTERM);
            int status = 0;
            waitpid(m_Pid, &status, 0);
            m_Exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            m_Pid = 0;
            while (ReadSome(0)) {
            }
            close(m_Out);
        }
        return m_Exit;
    }
    // Everything it printed so far (all of it after Stop()).
    const std::string& Output() const { return m_Output; }

private:
    // Reads what is available within timeoutMs; false at end of output or on error.
    bool ReadSome(int timeoutMs) {
        pollfd p{m_Out, POLLIN, 0};
        const int ready = poll(&p, 1, timeoutMs);
        if (ready <= 0) {
            return ready == 0 && timeoutMs > 0;
        }
        char buffer[4096];
        const ssize_t n = read(m_Out, buffer, sizeof buffer);
        if (n <= 0) {
            return false;
        }
        m_Output.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    pid_t m_Pid = 0;
    int m_Out = -1;
    int m_Port = 0;
    int m_Exit = -1;
    std::string m_Output;
};

}  // namespace nettest
