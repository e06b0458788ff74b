#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "framework/render/ImageCheck.h"
#include "game/screens/PhotoData.h"
#include "game/ui/UGuiForm.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace tavrik {

class GMPhotoInfo;

// The photo screen: a prepared picture for a moment of the game (the first watermelon, two
// watermelons in one game, a seven-combo, or a random one for the share buttons) that the
// player can save as a PNG into the camera folder (PhotoAlbum) to share it from there.
//
// Layout: RawImage_Photo (a raw image), Text_Title, a save button (OnBtnSavePhotoClick) and a
// close button (OnBtnCloseClick).
class SavePhotoForm : public UGuiForm {
public:
    static constexpr int ClickSoundId = 11;
    // Rows of the photo table.
    static constexpr std::int32_t OneWatermelonPhotoId = 1;
    static constexpr std::int32_t ComboPhotoId = 2;
    static constexpr std::int32_t TwoWatermelonPhotoId = 3;
    static constexpr std::int32_t FirstRandomPhotoId = 4;
    static constexpr std::int32_t LastRandomPhotoId = 10;

    // The photo-table row for a moment; Random draws uniformly from the random pictures.
    static std::int32_t PhotoIdFor(PhotoType type);

    // A readable RGBA32 copy of texture, drawn through a render target of its size; null with
    // the reason in error when the renderer cannot do it.
    static fw::ImageCheck::SurfacePtr DeCompress(SDL_Renderer* renderer, SDL_Texture* source,
                                                 std::string& error);

    static void Register();

    void OnInit(const std::any& userData) override;
    void OnOpen(const std::any& userData) override;
    void OnClose(bool isShutdown, const std::any& userData) override;

    void OnBtnSavePhotoClick();
    void OnBtnCloseClick();

    const std::optional<PhotoData>& GetPhotoData() const { return photoData; }
    const GMPhotoInfo* PhotoInfos() const { return photoInfos; }
    // The file written last (empty before the first save).
    const std::string& PathSave() const { return Path_save; }
    bool IsSaving() const { return m_Saving; }

private:
    fw::Routine SavePhoto();
    // True when the file was written; otherwise the player has been told and the log says why.
    bool WritePhoto();
    void Fail(const std::string& why);

    std::optional<PhotoData> photoData;
    const GMPhotoInfo* photoInfos = nullptr;
    std::string Path_save;
    std::string destination;
    bool m_Saving = false;
};

}  // namespace tavrik
