#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

namespace tavrik {

// Pool of reusable std::vector<T>, one pool per element type, so hot paths (weighted draws,
// per-frame scratch lists) do not allocate. Spawn hands out the most recently returned list
// (last in, first out); Despawn clears a list and takes it back when the pool handed it out.
// Lists are owned by the pool and keep their address while handed out. Main thread only.
template <class T>
class ListPool {
public:
    using List = std::vector<T>;

    // Hands out a free list, the one returned last, or a new one; always empty.
    static List& Spawn() {
        std::unique_ptr<List> list;
        if (InactiveList.empty()) {
            list = std::make_unique<List>();
        } else {
            list = std::move(InactiveList.back());
            InactiveList.pop_back();
        }
        List& ref = *list;
        ActiveList.push_back(std::move(list));
        return ref;
    }

    // Clears list; if the pool handed it out, it becomes free again. A list despawned twice, or
    // never spawned here, is only cleared.
    static void Despawn(List& list) {
        list.clear();
        const auto it =
            std::find_if(ActiveList.begin(), ActiveList.end(),
                         [&](const std::unique_ptr<List>& p) { return p.get() == &list; });
        if (it != ActiveList.end()) {
            InactiveList.push_back(std::move(*it));
            ActiveList.erase(it);
        }
    }

    // Frees all free lists; lists handed out stay valid.
    static void Recycle() { InactiveList.clear(); }

    // Lists handed out plus free lists.
    static std::size_t Count() { return ActiveList.size() + InactiveList.size(); }
    // Lists handed out.
    static std::size_t ActiveCount() { return ActiveList.size(); }
    // Free lists.
    static std::size_t InactiveCount() { return InactiveList.size(); }

    // Forgets every list, also those handed out (they dangle). For tests only.
    static void Reset() {
        ActiveList.clear();
        InactiveList.clear();
    }

    // A list spawned for a scope and despawned when the scope ends, exceptions included.
    class Scoped {
    public:
        Scoped() : m_list(&Spawn()) {}
        ~Scoped() { Despawn(*m_list); }
        Scoped(const Scoped&) = delete;
        Scoped& operator=(const Scoped&) = delete;

        List& operator*() const { return *m_list; }
        List* operator->() const { return m_list; }

    private:
        List* m_list;
    };

private:
    static inline std::vector<std::unique_ptr<List>> ActiveList;
    static inline std::vector<std::unique_ptr<List>> InactiveList;
};

}  // namespace tavrik
