#pragma once

namespace tavrik {

// Registers the game's layout components ("SpriteHelper", "ScrollList", "AspectRatioAdapter",
// "GraphicRect", "UIAlphaButton") and the plain form logic "UGuiForm" with the component factory,
// so layouts can name them. Each screen subsystem registers its own forms the same way. Call once
// at start-up, before the first form opens; calling again changes nothing.
class GameUiTypes {
public:
    static void Register();
};

}  // namespace tavrik
