#pragma once

#include <atomic>

namespace fw {

namespace detail {
inline int NextEventId() {
    static std::atomic<int> next{1};
    return next.fetch_add(1);
}
}  // namespace detail

// Base of every event that travels through the event component. Each concrete class has one
// numeric id, fixed for the run, readable as T::EventId() and as the instance's Id().
class GameEventArgs {
public:
    virtual ~GameEventArgs() = default;
    virtual int Id() const = 0;
    // Events carry no behaviour; kept so pooled events can be reset.
    virtual void Clear() {}
};

// CRTP helper that gives a class its run-wide event id.
template <typename Derived>
class GameEvent : public GameEventArgs {
public:
    static int EventId() {
        static const int id = detail::NextEventId();
        return id;
    }
    int Id() const override { return EventId(); }
};

}  // namespace fw
