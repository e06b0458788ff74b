#pragma once

namespace tavrik {

// A self-saving data object that the background flush saves (see DataManager).
class IData {
public:
    virtual ~IData() = default;
    // Writes the object to its store.
    virtual void Save() = 0;
};

}  // namespace tavrik
