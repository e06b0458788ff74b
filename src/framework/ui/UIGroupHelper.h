#pragma once

namespace fw {

class Node;

// The game's hook on a UI group's node: told the group's depth when the group is made and
// whenever the depth changes (the game puts the group's draw layer there). The default does
// nothing.
class UIGroupHelper {
public:
    virtual ~UIGroupHelper() = default;
    // Called once with the group's node when the group is made.
    virtual void OnCreate(Node& /*groupNode*/) {}
    virtual void SetDepth(int /*depth*/) {}
};

}  // namespace fw
