// The game server's request handler on whatever a client sends: the command of the path, the
// "lib-encoding" header and the requestMsg field. The first byte says which parts are present
// and whether requestMsg is taken as it stands or is the envelope text, encoded as a client
// would; the command is the text before the first line feed. Every request is answered 200
// with a reply to the same command, or refused 400/404 with a reason.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "game/net/NetJson.h"
#include "game/net/NetKey.h"
#include "game/util/StringUtils.h"
#include "server/GameServer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static tavrik::GameServer* server = [] {
        fuzz::QuietLog();
        tavrik::StringUtilsSettings codec;
        codec.maxInflatedBytes = std::size_t{1} << 20;  // as the server program sets it
        tavrik::StringUtils::Configure(codec);
        tavrik::GameServerDef def;
        def.conditions = {{1, 0}, {5, 1}};
        def.clock = [] { return std::int64_t{1767225600}; };
        def.log = [](std::string_view) {};
        return new tavrik::GameServer(def);
    }();
    if (size == 0) {
        return 0;
    }
    const std::uint8_t flags = data[0];
    const std::string_view rest = fuzz::Text(data + 1, size - 1);
    const std::size_t cut = rest.find('\n');
    const std::string command(rest.substr(0, cut));
    std::string msg(cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1));
    if (flags & 4) {
        msg = tavrik::StringUtils::CompressString(msg);
    }
    const std::string header((flags & 2) ? tavrik::NetKey::LibTavrikZip : "libOtherZip");
    const tavrik::GameServerReply reply =
        server->Handle(command, (flags & 1) ? &header : nullptr, (flags & 8) ? nullptr : &msg);
    if (reply.status != 200) {
        FUZZ_CHECK(reply.status == 400 || reply.status == 404);
        FUZZ_CHECK(!reply.reason.empty());
        return 0;
    }
    FUZZ_CHECK(tavrik::NetKey::IsCommand(command));
    const auto json = tavrik::NetJson::Parse(tavrik::StringUtils::DecompressString(reply.body));
    FUZZ_CHECK(json && json->is_object());
    const auto& inner = json->at(std::string(tavrik::NetKey::ResponseMsg));
    FUZZ_CHECK(inner.at(std::string(tavrik::NetKey::MCommand)) == command);
    FUZZ_CHECK(inner.at(std::string(tavrik::NetKey::MData)).is_object());
    return 0;
}
