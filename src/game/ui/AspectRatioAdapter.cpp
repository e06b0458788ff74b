/*
 * Fits the main camera's orthographic half-height to the shape of the output: up to the reference
 * height-to-width ratio it stays fixed, above that it grows in proportion, which keeps the
 * reference width in view.
 */
#include "game/ui/AspectRatioAdapter.h"

#include "framework/app/App.h"
#include "framework/render/Camera.h"
#include "game/shell/GameEntryBase.h"

namespace tavrik {

void AspectRatioAdapter::OnAttach() {
    m_PrefAspectRatio = prefWidth > 0.f ? prefHeight / prefWidth : 1.f;
}

float AspectRatioAdapter::OrthographicSizeFor(fw::Vec2 screen) const {
    if (screen.x <= 0.f) {
        return prefOrthographicSize;
    }
    const float aspect = screen.y / screen.x;
    if (aspect <= m_PrefAspectRatio) {
        return prefOrthographicSize;
    }
    // 1080 x 2400 gives 960 * 2.222 / 1.778 = 1200.
    return prefOrthographicSize * aspect / m_PrefAspectRatio;
}

void AspectRatioAdapter::OnEnable() {
    // Worked out again because the pref fields may have been set after OnAttach ran.
    m_PrefAspectRatio = prefWidth > 0.f ? prefHeight / prefWidth : 1.f;
    fw::Camera* camera = GameEntryBase::MainCamera();
    fw::App* app = GameEntryBase::App();
    if (camera && app && app->HasBackend()) {
        camera->SetOrthographicSize(OrthographicSizeFor(app->GetBackend().OutputSize()));
    }
}

}  // namespace tavrik
