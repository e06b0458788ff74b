/*
 * Shows a picture for a moment of the game and saves it as a file on request. OnOpen turns the
 * PhotoData it is given into a table row and puts that row's asset into the raw image. A tap on
 * save starts SavePhoto, which waits a frame and calls WritePhoto; that copies the shown texture
 * into memory with DeCompress and hands the copy to PhotoAlbum. m_Saving blocks a second save in
 * the meantime, and photoInfos remembers which asset OnClose has to release.
 */
#include "game/screens/SavePhotoForm.h"

#include <SDL.h>

#include "framework/app/App.h"
#include "framework/app/Backend.h"
#include "framework/core/Random.h"
#include "framework/data/DataTableComponent.h"
#include "framework/log/Log.h"
#include "framework/ui/RawImage.h"
#include "framework/ui/Text.h"
#include "game/board/FormServices.h"
#include "game/config/GMPhotoInfo.h"
#include "game/platform/GMDebug.h"
#include "game/screens/PhotoAlbum.h"
#include "game/screens/ScreenText.h"
#include "game/shell/GameEntryBase.h"
#include "game/ui/UIUtils.h"

namespace tavrik {

namespace {

// OnOpen does not ask for a key when the type is Random, because it hides the title then. The
// switch has no default branch, so a compiler that warns about unhandled enumerators points here
// when PhotoType grows.
const char* TitleKey(PhotoType type) {
    switch (type) {
        case PhotoType::OneWatermelon:
            return "SavePhotoForm.Text_Title.OneWatermelon";
        case PhotoType::TwoWatermelon:
            return "SavePhotoForm.Text_Title.TwoWatermelon";
        case PhotoType::Combo:
            return "SavePhotoForm.Text_Title.Combo";
        case PhotoType::Random:
            break;
    }
    return "";
}

}  // namespace

void SavePhotoForm::Register() {
    RegisterForm<SavePhotoForm>("SavePhotoForm");
}

std::int32_t SavePhotoForm::PhotoIdFor(PhotoType type) {
    switch (type) {
        case PhotoType::OneWatermelon:
            return OneWatermelonPhotoId;
        case PhotoType::TwoWatermelon:
            return TwoWatermelonPhotoId;
        case PhotoType::Combo:
            return ComboPhotoId;
        case PhotoType::Random:
            break;
    }
    // Random passes 4 and 11, the end being one past the last random row, 10. Each call may give
    // another row, so a caller must keep the result.
    return fw::Random::Range(FirstRandomPhotoId, LastRandomPhotoId + 1);
}

// The caller owns the returned surface. The source must belong to this renderer, and SDL wants
// render calls on the thread that created it. Blend mode, colour and alpha of the source and the
// current render target are put back before returning.
fw::ImageCheck::SurfacePtr SavePhotoForm::DeCompress(SDL_Renderer* renderer, SDL_Texture* source,
                                                     std::string& error) {
    if (renderer == nullptr || source == nullptr) {
        error = source == nullptr ? "no picture is shown" : "there is no renderer";
        return nullptr;
    }
    int w = 0;
    int h = 0;
    // Besides a failed query, a size of zero is refused, since neither the target nor the surface
    // could hold a picture.
    if (SDL_QueryTexture(source, nullptr, nullptr, &w, &h) != 0 || w <= 0 || h <= 0) {
        error = std::string("the picture cannot be read: ") + SDL_GetError();
        return nullptr;
    }
    // SDL_RenderReadPixels reads from the current render target, not from a texture, so the
    // picture is first drawn into a target of exactly its own size.
    SDL_Texture* target =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, w, h);
    if (target == nullptr) {
        error = std::string("no render target: ") + SDL_GetError();
        return nullptr;
    }
    // Null here means the window itself; setting it again later lets the rest of the frame draw
    // where it did before.
    SDL_Texture* previous = SDL_GetRenderTarget(renderer);
    fw::ImageCheck::SurfacePtr copy(
        SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32));
    bool drawn = false;
    // The surface is null when SDL could not allocate it; the target is then left alone and drawn
    // stays false.
    if (copy && SDL_SetRenderTarget(renderer, target) == 0) {
        // The picture exactly as it is: no blending with what the target held.
        SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
        SDL_GetTextureBlendMode(source, &mode);
        SDL_SetTextureBlendMode(source, SDL_BLENDMODE_NONE);
        Uint8 r = 255, g = 255, b = 255, a = 255;
        SDL_GetTextureColorMod(source, &r, &g, &b);
        SDL_GetTextureAlphaMod(source, &a);
        // A tint or fade on the texture would end up in the saved pixels; 255 in each channel
        // leaves them unchanged.
        SDL_SetTextureColorMod(source, 255, 255, 255);
        SDL_SetTextureAlphaMod(source, 255);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
        SDL_RenderClear(renderer);
        // The pixels must be read while the target is still set. A failed draw skips the read, so
        // an empty target is not taken for a picture.
        drawn = SDL_RenderCopy(renderer, source, nullptr, nullptr) == 0 &&
                SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, copy->pixels,
                                     copy->pitch) == 0;
        SDL_SetTextureBlendMode(source, mode);
        SDL_SetTextureColorMod(source, r, g, b);
        SDL_SetTextureAlphaMod(source, a);
    }
    if (!drawn) {
        // The SDL message is fetched before the clean-up calls below, which could replace it.
        error = std::string("the picture cannot be copied: ") + SDL_GetError();
    }
    // The target is switched away first, so the texture being destroyed is no longer the one drawn
    // to.
    SDL_SetRenderTarget(renderer, previous);
    SDL_DestroyTexture(target);
    return drawn ? std::move(copy) : nullptr;
}

void SavePhotoForm::OnInit(const std::any& userData) {
    UGuiForm::OnInit(userData);
    AddAction("OnBtnSavePhotoClick", [this] { OnBtnSavePhotoClick(); });
    AddAction("OnBtnCloseClick", [this] { OnBtnCloseClick(); });
}

void SavePhotoForm::OnOpen(const std::any& userData) {
    UGuiForm::OnOpen(userData);
    // State from an earlier opening is cleared first, so a wrong or absent argument cannot leave
    // the last photo's data in place.
    m_Saving = false;
    photoData.reset();
    // The pointer form of any_cast gives null for another type instead of throwing, which leads to
    // the random picture below.
    if (const auto* data = std::any_cast<PhotoData>(&userData)) {
        photoData = *data;
    } else {
        fw::Log::Warning("SavePhotoForm: opened without PhotoData; a random picture shows.");
    }
    const PhotoType type = photoData ? photoData->photoType : PhotoType::Random;
    if (type == PhotoType::Random) {
        HideObject("Text_Title");
    } else {
        ShowObject("Text_Title");
        if (fw::Text* title = FindText("Text_Title/Text")) {
            title->SetText(ScreenText(TitleKey(type)));
        }
    }
    if (fw::Text* save = FindText("Btn_Save/Text")) {
        save->SetText(ScreenText("SavePhotoForm.Btn_Save"));
    }
    // Stays null when the table or the row is absent; OnClose then has no asset to release.
    photoInfos = nullptr;
    // Drawn once and kept, because a second call for Random could name a different row than the
    // one looked up.
    const std::int32_t id = PhotoIdFor(type);
    if (fw::DataTableComponent* tables = GameEntryBase::DataTable()) {
        if (const auto* table = tables->GetDataTable<GMPhotoInfo>()) {
            photoInfos = table->GetDataRow(id);
        }
    }
    if (photoInfos != nullptr) {
        UIUtils::ReplaceRawImage(Find("RawImage_Photo"), photoInfos->AssetName());
    } else {
        fw::Log::Warning("SavePhotoForm: the photo table has no row " + std::to_string(id) +
                         "; the layout's picture stays.");
    }
}

void SavePhotoForm::OnClose(bool isShutdown, const std::any& userData) {
    m_Saving = false;
    // A picture is 720 x 960 and there are ten of them: keeping each one shown would grow the
    // game by a few megabytes per new photo over a long session.
    if (photoInfos != nullptr) {
        fw::Node* photo = Find("RawImage_Photo");
        UIUtils::ReleaseRawImage(photo ? photo->GetComponent<fw::RawImage>() : nullptr,
                                 photoInfos->AssetName());
    }
    UGuiForm::OnClose(isShutdown, userData);
}

void SavePhotoForm::OnBtnCloseClick() {
    PlayFormSound(ClickSoundId);
    Close(true);
}

void SavePhotoForm::OnBtnSavePhotoClick() {
    PlayFormSound(ClickSoundId);
    if (m_Saving) {
        return;  // one save at a time: a double tap must not write two photos
    }
    // Set before the routine starts: the routine waits a frame, and a second tap in that gap must
    // already be turned away.
    m_Saving = true;
    StartRoutine(SavePhoto());
}

fw::Routine SavePhotoForm::SavePhoto() {
    // The picture may still be arriving from its load this frame.
    co_await fw::NextFrame();
    const bool saved = WritePhoto();
    // Cleared on success and failure alike. After a failure the form stays open, so the player can
    // tap save again.
    m_Saving = false;
    if (!saved) {
        co_return;
    }
    FormServices::OpenHint(ScreenText("Hint.PhotoSaved"), HintType::None);
    FormServices::SendEvent("Share", {{"Times", "1"}});
    Close(true);
}

// The exact reason goes to the log only; the player gets one general hint whatever went wrong.
void SavePhotoForm::Fail(const std::string& why) {
    fw::Log::Warning("SavePhotoForm: the photo was not saved: " + why);
    FormServices::OpenHint(ScreenText("Hint.PhotoSaveFailed"), HintType::None);
}

bool SavePhotoForm::WritePhoto() {
    fw::App* app = GameEntryBase::App();
    fw::Node* photo = Find("RawImage_Photo");
    auto* raw = photo ? photo->GetComponent<fw::RawImage>() : nullptr;
    std::string error;
    // A missing app, node or texture is passed on as null, and DeCompress turns it into the
    // reason. With both null it reports the picture, not the renderer.
    fw::ImageCheck::SurfacePtr copy = DeCompress(app ? app->GetBackend().Renderer() : nullptr,
                                                 raw ? raw->Texture() : nullptr, error);
    if (!copy) {
        Fail(error);
        return false;
    }
    const PhotoAlbum::SaveResult result =
        PhotoAlbum::Save(*copy, PhotoAlbum::CameraFolder(), PhotoAlbum::LocalNow());
    if (!result.ok) {
        Fail(result.error);
        return false;
    }
    Path_save = result.path.string();
    destination = Path_save;
    GMDebug::Log("路径：" + Path_save);
    fw::Log::Info("Photo saved: " + Path_save);
    return true;
}

}  // namespace tavrik
