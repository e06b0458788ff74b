#pragma once

#include <functional>
#include <map>

namespace fw {

// A list of callbacks called in connection order. Connect returns a handle for Disconnect.
template <typename... Args>
class Signal {
public:
    using Fn = std::function<void(Args...)>;

    int Connect(Fn fn) {
        int id = m_Next++;
        m_Slots.emplace(id, std::move(fn));
        return id;
    }
    void Disconnect(int id) { m_Slots.erase(id); }
    void Clear() { m_Slots.clear(); }
    std::size_t Size() const { return m_Slots.size(); }

    void Emit(Args... args) const {
        auto copy = m_Slots;  // a slot may disconnect itself or others
        for (auto& [id, fn] : copy) {
            if (m_Slots.count(id)) {
                fn(args...);
            }
        }
    }

private:
    std::map<int, Fn> m_Slots;
    int m_Next = 1;
};

}  // namespace fw
