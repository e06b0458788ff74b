// The server reply path as the game walks it: the HTTP body (Base64 of gzip), the envelope, and
// the payload record of the command in flight, for every command of the protocol; and the AES
// text cipher. The first byte picks the entry point, so the fuzzer reaches the envelope and the
// records without having to produce a valid gzip stream first:
//   0: the rest is a reply body as it comes off the wire;
//   1: the rest is the decoded reply text (it also goes through the codec both ways);
//   2: the rest is a cipher text (and a plain text, encrypted and decrypted again: texts are
//      UTF-8, so what is not comes back with U+FFFD in place of the bad bytes).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "game/net/CommandHandler.h"
#include "game/net/CommandService.h"
#include "game/net/NetData.h"
#include "game/net/NetJson.h"
#include "game/net/NetKey.h"
#include "game/util/StringUtils.h"
#include "game/util/Utf8.h"

namespace {

using tavrik::CodecError;
using tavrik::StringUtils;

constexpr const char* kKey = "0123456789abcdef0123456789ABCDEF";

void Setup() {
    static const bool ready = [] {
        fuzz::QuietLog();
        tavrik::StringUtilsSettings codec;
        codec.maxInflatedBytes = 256 * 1024;  // the fuzzer's memory, not the game's limit
        StringUtils::Configure(codec);
        tavrik::CommandHandler::Instance();  // the game's payload decoder
        // Making it asked for the server's time; start with nothing in flight.
        tavrik::CommandService::Reset();
        return true;
    }();
    (void)ready;
}

// Puts a request for the reply's command in flight under the reply's index, as if the game had
// sent it, then lets the command service match and decode the reply.
void Deliver(const std::string& text) {
    auto& service = tavrik::CommandService::Instance();
    (void)tavrik::CommandService::CheckIsArray(text);
    const auto json = tavrik::NetJson::Parse(text);
    std::string command = "time";
    std::int32_t index = 0;
    if (json && json->is_object()) {
        const auto r = json->find(tavrik::NetKey::ResponseMsg);
        if (r != json->end() && r->is_object()) {
            const auto c = r->find(tavrik::NetData::CommandKey());
            if (c != r->end() && c->is_string()) {
                command = c->get<std::string>();
            }
            const auto t = r->find(tavrik::NetData::TimestampKey());
            if (t != r->end()) {
                if (const auto stamp = tavrik::NetJson::AsText(*t)) {
                    try {
                        index = std::stoi(*stamp);
                    } catch (const std::exception&) {
                    }
                }
            }
        }
    }
    bool called = false;
    auto nd = std::make_shared<tavrik::NetData>(
        command, nullptr, [&called](tavrik::CallBackStatus, const std::any&) { called = true; },
        false, true);
    nd->Index = index;
    if (!service.CheckCommand(nd)) {
        return;
    }
    if (auto answered = service.GetNetDateFromList(text)) {
        FUZZ_CHECK(answered.get() == nd.get());
    }
    service.RemoveCommand(*nd);
    FUZZ_CHECK(service.InFlightCount() == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Setup();
    if (size == 0) {
        return 0;
    }
    const std::string rest(fuzz::Text(data + 1, size - 1));
    switch (data[0] % 3) {
        case 0: {
            std::string text;
            try {
                text = StringUtils::DecompressString(rest);
            } catch (const CodecError&) {
                return 0;
            }
            FUZZ_CHECK(tavrik::Utf8::IsValid(text));
            Deliver(text);
            break;
        }
        case 1: {
            const std::string wire = StringUtils::CompressString(rest);
            const std::string back = StringUtils::DecompressString(wire);
            FUZZ_CHECK(back == tavrik::Utf8::Sanitize(rest));
            Deliver(back);
            break;
        }
        default: {
            try {
                (void)StringUtils::DecryptByAES(rest, kKey);
            } catch (const CodecError&) {
            }
            const std::string cipher = StringUtils::EncryptByAES(rest, kKey);
            FUZZ_CHECK(StringUtils::DecryptByAES(cipher, kKey) == tavrik::Utf8::Sanitize(rest));
            break;
        }
    }
    return 0;
}
