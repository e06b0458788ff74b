#pragma once

#include <vector>

#include "game/player/IData.h"
#include "game/util/Singleton.h"

namespace tavrik {

// The registry of self-saving data objects (the Data<T> instances in use), saved in
// registration order when the app goes to the background. It does not own them.
class DataManager : public Singleton<DataManager> {
public:
    // The registered objects, in registration order.
    std::vector<IData*>& datas() { return m_Datas; }

    // Adds `data` unless it is registered already.
    void Register(IData* data);
    // Removes `data` if it is registered.
    void Unregister(IData* data);
    // Calls Save() on every registered object, in order.
    void SaveAll();

private:
    friend class Singleton<DataManager>;
    DataManager() = default;
    ~DataManager() = default;

    std::vector<IData*> m_Datas;
};

}  // namespace tavrik
