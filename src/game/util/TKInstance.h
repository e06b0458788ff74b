#pragma once

#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>

namespace tavrik {

// What a TKInstance service implements: InitData() runs once, right after the instance is made.
class TKInstanceInterface {
public:
    virtual ~TKInstanceInterface() = default;
    // One-time set-up of the new instance; it may already use Instance().
    virtual void InitData() = 0;
};

// Process-wide service instance of T (NetService, CommandService, ...), created on first use and
// initialised with InitData() exactly once before anyone gets it. T derives from TKInstance<T>
// and TKInstanceInterface; a T whose constructor is private declares `friend class
// TKInstance<T>;`. Not destroyed at exit (no destruction-order surprises between services);
// Reset() destroys it for tests. Main thread only.
template <class T>
class TKInstance {
public:
    // The one T. If T's constructor or InitData() throws, no instance is kept and the next call
    // tries again. Throws std::logic_error when T's constructor asks for its own instance.
    static T& Instance() {
        static_assert(std::is_base_of_v<TKInstanceInterface, T>,
                      "TKInstance<T>: T must implement TKInstanceInterface");
        if (m_instance == nullptr) {
            if (s_creating) {
                throw std::logic_error(std::string("TKInstance: the constructor of ") +
                                       typeid(T).name() + " asked for its own instance");
            }
            s_creating = true;
            T* created = nullptr;
            try {
                created = new T();
            } catch (...) {
                s_creating = false;
                throw;
            }
            s_creating = false;
            // Published before InitData so that InitData (and what it calls) sees this instance
            // instead of making a second one.
            m_instance = created;
            try {
                static_cast<TKInstanceInterface*>(created)->InitData();
            } catch (...) {
                m_instance = nullptr;
                delete created;
                throw;
            }
        }
        return *m_instance;
    }

    // Whether the instance has been created.
    static bool HasInstance() { return m_instance != nullptr; }

    // Destroys the instance; the next Instance() creates and initialises a new one. For tests:
    // references handed out earlier dangle.
    static void Reset() {
        T* old = m_instance;
        m_instance = nullptr;
        delete old;
    }

protected:
    TKInstance() = default;
    ~TKInstance() = default;

private:
    static inline T* m_instance = nullptr;
    static inline bool s_creating = false;
};

}  // namespace tavrik
