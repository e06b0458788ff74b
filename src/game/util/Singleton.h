#pragma once

#include <stdexcept>
#include <string>
#include <typeinfo>

namespace tavrik {

// Process-wide instance of T, created on first use with T's parameterless constructor. T derives
// from Singleton<T>; a T whose constructor is private declares `friend class Singleton<T>;`.
// The instance lives for the whole run and is deliberately not destroyed at exit, so services
// never meet each other half-destroyed; Reset() destroys it so tests start from a fresh one.
// Main thread only.
template <class T>
class Singleton {
public:
    // The one T, created before the first use. Throws std::logic_error when T's constructor
    // itself asks for the instance.
    static T& Instance() {
        if (instance == nullptr) {
            if (s_creating) {
                throw std::logic_error(std::string("Singleton: the constructor of ") +
                                       typeid(T).name() + " asked for its own instance");
            }
            s_creating = true;
            try {
                instance = new T();
            } catch (...) {
                s_creating = false;
                throw;
            }
            s_creating = false;
        }
        return *instance;
    }

    // Whether the instance has been created.
    static bool HasInstance() { return instance != nullptr; }

    // Destroys the instance; the next Instance() creates a new one. For tests: references
    // handed out earlier dangle.
    static void Reset() {
        T* old = instance;
        instance = nullptr;
        delete old;
    }

protected:
    Singleton() = default;
    ~Singleton() = default;

private:
    static inline T* instance = nullptr;
    static inline bool s_creating = false;
};

}  // namespace tavrik
