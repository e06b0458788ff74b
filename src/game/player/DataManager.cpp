#include "game/player/DataManager.h"

#include <algorithm>

namespace tavrik {

void DataManager::Register(IData* data) {
    if (data != nullptr && std::find(m_Datas.begin(), m_Datas.end(), data) == m_Datas.end()) {
        m_Datas.push_back(data);
    }
}

void DataManager::Unregister(IData* data) {
    m_Datas.erase(std::remove(m_Datas.begin(), m_Datas.end(), data), m_Datas.end());
}

void DataManager::SaveAll() {
    // A copy: a Save() that resets its object must not disturb the walk.
    const std::vector<IData*> datas = m_Datas;
    for (IData* data : datas) {
        if (std::find(m_Datas.begin(), m_Datas.end(), data) != m_Datas.end()) {
            data->Save();
        }
    }
}

}  // namespace tavrik
