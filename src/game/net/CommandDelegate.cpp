/*
 * Decodes reply payloads by command name and gives the other hooks their base behaviour.
 * CommandService reaches ExecuteCommand through Delegate() once a reply is matched and carries no
 * error, then passes what was stored in ResponseData to the request's callback.
 */
#include "game/net/CommandDelegate.h"

#include "game/config/GMDictionaryData.h"
#include "game/net/CommandService.h"
#include "game/net/NetKey.h"
#include "game/net/NetRecords.h"
#include "game/net/NetValue.h"

namespace tavrik {

CommandDelegate::~CommandDelegate() {
    // Another decoder may have registered since, and its registration must outlive this one.
    if (Delegate() == this) {
        Delegate() = nullptr;
    }
}

void CommandDelegate::UpdateDataToServer(int, bool) {}

void CommandDelegate::ExecuteCommand(NetData& nd, std::string_view data) {
    const std::string& c = nd.Command;
    // A command not listed below leaves nd as it was, without an error.
    if (c == NetKey::FindCondition) {
        nd.DeSerialize<NetArray<TKCondition>>(data);
    } else if (c == NetKey::FindDictionaryApi) {
        nd.DeSerialize<NetArray<GMDictionary>>(data);
    } else if (c == NetKey::Time) {
        nd.DeSerialize<NetStringValue>(data);
    } else if (c == NetKey::FindNotice) {
        nd.DeSerialize<NetArray<NoticeData>>(data);
    } else if (c == NetKey::FindMail) {
        nd.DeSerialize<NetArray<TKMail>>(data);
    } else if (c == NetKey::CheckMail) {
        nd.DeSerialize<NetIntValue>(data);
    }
}

std::shared_ptr<NetData> CommandDelegate::CreateNetData(std::string_view,
                                                        std::shared_ptr<const NetRecord>) {
    return nullptr;
}

void CommandDelegate::AddCommand(std::shared_ptr<NetData> nd) {
    CommandService::Instance().AddExecuteCommand(std::move(nd));
}

void CommandDelegate::ErrorCommand(NetData&) {}

}  // namespace tavrik
