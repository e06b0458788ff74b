#pragma once

#include <any>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "framework/net/DownloadFailureEventArgs.h"
#include "framework/net/DownloadStartEventArgs.h"
#include "framework/net/DownloadSuccessEventArgs.h"
#include "framework/net/DownloadUpdateEventArgs.h"
#include "game/net/DownloadData.h"
#include "game/util/TKInstance.h"

namespace tavrik {

// Downloads single files into the user's data directory with the game's callback style.
// Files go to <data dir>/downloads/<folder>/<file>: the caller names a folder and a file, never
// a path, so a name from a server or a table cannot reach outside that folder. A folder or file
// name that is empty (the file), ".", "..", holds "..", a "/" or "\" or a NUL, or is absolute,
// is refused: the action is called at once with CALL_FALIED and the reason in ErrorMessage.
//
// Downloads go through the registry's facility (GameEntryBase::Download()); without one they
// fail at once. The facility's notices reach the record by serial id; records stay after
// completion.
class DownloadService : public TKInstance<DownloadService>, public TKInstanceInterface {
public:
    // Takes the download root from the app in the registry (<data dir>/downloads).
    void InitData() override;

    // The folder every download lands in.
    void SetDownloadRoot(std::filesystem::path root) { m_Root = std::move(root); }
    const std::filesystem::path& DownloadRoot() const { return m_Root; }

    // Downloads downloadUri to <root>/<downloadPath>/<fileName> (an empty downloadPath: the
    // root itself). Returns the serial id, or 0 when refused (the action has then been called
    // with CALL_FALIED).
    int AddDownload(std::string_view downloadPath, std::string_view fileName,
                    std::string_view downloadUri, std::any userData, DownloadData::ActionFn action);
    // The record of a download, or null.
    const DownloadData* Find(int serialId) const;

    void OnDownloadStart(const fw::DownloadStartEventArgs& e);
    void OnDownloadUpdate(const fw::DownloadUpdateEventArgs& e);
    void OnDownloadSuccess(const fw::DownloadSuccessEventArgs& e);
    void OnDownloadFailure(const fw::DownloadFailureEventArgs& e);

    // Why name cannot be one segment of a download path, or "" when it can.
    static std::string CheckName(std::string_view name, bool allowEmpty);

private:
    friend class TKInstance<DownloadService>;
    DownloadService() = default;

    DownloadData* FindMutable(int serialId);

    std::filesystem::path m_Root;
    std::map<int, DownloadData> m_Downloads;
};

}  // namespace tavrik
