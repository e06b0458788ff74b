#pragma once

#include <memory>
#include <string_view>

#include "game/net/NetData.h"

namespace tavrik {

// The decoder of reply payloads: knows which record each command's payload is and reads it into
// the request's ResponseData. One instance is registered process-wide (Delegate()); the game's
// CommandHandler registers itself and knows more commands than this base.
class CommandDelegate {
public:
    virtual ~CommandDelegate();

    // The registered decoder, or null.
    static CommandDelegate*& Delegate() {
        static CommandDelegate* registered = nullptr;
        return registered;
    }

    // Does nothing here.
    virtual void UpdateDataToServer(int mode, bool toServer);
    // Decodes the payload JSON text `data` of nd's reply: NetArray<TKCondition> for
    // "findCondition", NetArray<GMDictionary> for "findDictionaryApi", NetStringValue for
    // "time", NetArray<NoticeData> for "findNotice", NetArray<TKMail> for "findMail",
    // NetIntValue for "checkMail"; nothing for other commands. Throws std::invalid_argument
    // when the payload does not have the record's form.
    virtual void ExecuteCommand(NetData& nd, std::string_view data);
    // Returns null here.
    virtual std::shared_ptr<NetData> CreateNetData(std::string_view eventName,
                                                   std::shared_ptr<const NetRecord> data);
    // Hands the request to the command service.
    virtual void AddCommand(std::shared_ptr<NetData> nd);
    // Called after a request's failure callback; does nothing here.
    virtual void ErrorCommand(NetData& netData);
};

}  // namespace tavrik
