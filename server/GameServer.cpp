#include "server/GameServer.h"

#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "game/net/NetJson.h"
#include "game/net/NetKey.h"
#include "game/util/StringUtils.h"

namespace tavrik {

namespace {

GameServerReply Refuse(int status, std::string reason) {
    GameServerReply reply;
    reply.status = status;
    reply.body = reason;
    reply.reason = std::move(reason);
    return reply;
}

std::string Stamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

}  // namespace

GameServer::GameServer(GameServerDef def)
    : m_Def(std::move(def)), m_Http(std::make_unique<httplib::Server>()) {
    m_Http->set_payload_max_length(m_Def.maxBodyBytes);
    m_Http->set_read_timeout(5, 0);
    m_Http->set_write_timeout(5, 0);
    // An idle kept-alive connection holds a worker until this runs out, and stopping waits for
    // the workers: keep it short so SIGTERM ends the server at once.
    m_Http->set_keep_alive_timeout(1);

    m_Http->Post(
        R"(/([^/]+)\.action)", [this](const httplib::Request& req, httplib::Response& res) {
            const std::string command = req.matches[1];
            const bool hasHeader = req.has_header(std::string(NetKey::LibEncoding));
            const std::string header =
                hasHeader ? req.get_header_value(std::string(NetKey::LibEncoding)) : std::string();
            const bool hasMsg = req.has_param(std::string(NetKey::RequestMsg));
            const std::string msg =
                hasMsg ? req.get_param_value(std::string(NetKey::RequestMsg)) : std::string();
            const GameServerReply reply =
                Handle(command, hasHeader ? &header : nullptr, hasMsg ? &msg : nullptr);
            res.status = reply.status;
            res.set_content(reply.body, "text/plain; charset=utf-8");
        });
    // Refusals httplib makes itself (a body over the limit is 413 there) are bad requests here.
    m_Http->set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (res.status == 413) {
            res.status = 400;
            res.set_content("request body too large", "text/plain; charset=utf-8");
        }
    });
    m_Http->set_logger([this](const httplib::Request& req, const httplib::Response& res) {
        std::string line =
            req.remote_addr + " " + req.method + " " + req.path + " " + std::to_string(res.status);
        if (res.status >= 400 && !res.body.empty()) {
            line += " (" + res.body + ")";
        }
        Log(line);
    });
}

GameServer::~GameServer() {
    Stop();
}

int GameServer::Bind() {
    const std::string address = m_Def.host + ":" + std::to_string(m_Def.port);
    if (m_Def.port == 0) {
        m_Port = m_Http->bind_to_any_port(m_Def.host);
        if (m_Port <= 0) {
            throw std::runtime_error("Cannot listen on " + m_Def.host + " (any port).");
        }
    } else {
        if (!m_Http->bind_to_port(m_Def.host, m_Def.port)) {
            throw std::runtime_error("Cannot listen on " + address +
                                     " (in use, or not an address of this machine).");
        }
        m_Port = m_Def.port;
    }
    return m_Port;
}

bool GameServer::Run() {
    return m_Http->listen_after_bind();
}

void GameServer::Stop() {
    m_Http->stop();
}

bool GameServer::IsRunning() const {
    return m_Http->is_running();
}

void GameServer::Log(std::string_view line) const {
    if (m_Def.log) {
        m_Def.log(line);
        return;
    }
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    std::fprintf(stdout, "%s %.*s\n", Stamp().c_str(), static_cast<int>(line.size()), line.data());
    std::fflush(stdout);
}

std::int64_t GameServer::Now() const {
    if (m_Def.clock) {
        return m_Def.clock();
    }
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

GameServerReply GameServer::Handle(std::string_view command, const std::string* libEncoding,
                                   const std::string* requestMsg) const {
    if (!NetKey::IsCommand(command)) {
        return Refuse(404, "unknown command '" + std::string(command) + "'");
    }
    if (libEncoding == nullptr || *libEncoding != NetKey::LibTavrikZip) {
        return Refuse(400, "missing or wrong lib-encoding header");
    }
    if (requestMsg == nullptr || requestMsg->empty()) {
        return Refuse(400, "no requestMsg");
    }
    // A client that sent the Base64 text without form-encoding it had its '+' turned into
    // spaces by the form decoder; Base64 has no spaces, so they can only be that.
    std::string base64 = *requestMsg;
    for (char& c : base64) {
        if (c == ' ') {
            c = '+';
        }
    }
    std::string text;
    try {
        text = StringUtils::DecompressString(base64);
    } catch (const CodecError& e) {
        return Refuse(400, std::string("bad requestMsg: ") + e.what());
    }
    const auto envelope = NetJson::Parse(text);
    if (!envelope || !envelope->is_object()) {
        return Refuse(400, "the envelope is not a JSON object");
    }
    const auto name = envelope->find(NetKey::MCommand);
    if (name == envelope->end() || !name->is_string() || name->get<std::string>() != command) {
        return Refuse(400, "the envelope's mCommand does not name '" + std::string(command) + "'");
    }
    const auto stamp = envelope->find(NetKey::MTimestamp);
    if (stamp == envelope->end() || !stamp->is_string()) {
        return Refuse(400, "the envelope has no mTimestamp text");
    }
    const auto data = envelope->find(NetKey::MData);
    if (data == envelope->end() || !data->is_object()) {
        return Refuse(400, "the envelope has no mData object");
    }

    nlohmann::ordered_json inner;
    inner[std::string(NetKey::MCommand)] = command;
    nlohmann::ordered_json payload;
    if (command == NetKey::Time) {
        payload[std::string(NetKey::MError)] = 0;
        payload["mValue"] = std::to_string(Now());
    } else if (command == NetKey::FindCondition) {
        inner[std::string(NetKey::MTimestamp)] = stamp->get<std::string>();
        payload[std::string(NetKey::MError)] = 0;
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const auto& [id, value] : m_Def.conditions) {
            list.push_back({{"mId", id}, {"mValue", value}});
        }
        payload["mValue"] = std::move(list);
    } else {
        inner[std::string(NetKey::MTimestamp)] = stamp->get<std::string>();
        payload[std::string(NetKey::MError)] = kErrorNotSupported;
    }
    inner[std::string(NetKey::MData)] = std::move(payload);
    nlohmann::ordered_json reply;
    reply[std::string(NetKey::ResponseMsg)] = std::move(inner);

    GameServerReply result;
    result.body = StringUtils::CompressString(reply.dump());
    return result;
}

}  // namespace tavrik
