#pragma once

namespace tavrik {

// Keys of the shared named values (the data node) that the board and the screens read and
// write instead of holding references to each other.
struct DataNodeKey {
    // bool: the player may touch and drop fruits.
    static constexpr const char* CanMove = "CanMove";
    // 3-vector: screen position (pixels) of the finger steering the waiting fruit; zero: none.
    static constexpr const char* MousePos = "MousePos";
    // int: revives used in the current game (0 or 1).
    static constexpr const char* RebornTime = "RebornTime";
    // bool: some landed fruit is inside the level's warning zone; the prop buttons pulse.
    static constexpr const char* PlayBtnAnim = "PlayBtnAnim";
    // bool: some landed fruit touches the final warning line; pointer hints are shown.
    static constexpr const char* ReachFinalWarningLine = "ReachFinalWarningLine";
    // int: watermelons made in the current game.
    static constexpr const char* CurrentMergeWatermelonNum = "CurrentMergeWatermelonNum";
    // int: fruit id picked in the fruit bag.
    static constexpr const char* ChangeFruitID = "ChangeFruitID";
    // 3-vector (left x, right x, 0), world units: the inner walls of the shown level's
    // container. The waiting fruit is kept between them; written when a level is shown.
    static constexpr const char* FruitMoveRange = "FruitMoveRange";
    // Float, world y: the lower edge of the in-game screen's top bar. A fruit waiting to drop
    // hangs below it (a big one lower than the birth marker), so the bar never covers it.
    // Written when a game begins; absent when the screen has no such edge.
    static constexpr const char* FruitBornCeiling = "FruitBornCeiling";
};

// Keys of BoolStateChangeEventArgs.
struct BoolStateKey {
    // The red line cannot end the game while this is on (after a prop paid by a video).
    static constexpr const char* IsWuDi = "IsWuDi";
};

}  // namespace tavrik
