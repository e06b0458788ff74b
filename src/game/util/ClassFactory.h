#pragma once

#include <any>
#include <cstddef>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tavrik {

class ClassFactory;

// An object ClassFactory made from a registered name. Owns the object; empty when nothing was
// made. Get<U>() / Take<U>() give it as the registered class itself or as a base registered
// with Registration::As<U>().
class ClassObject {
public:
    // The registry's record of a class (opaque outside ClassFactory).
    struct Entry;

    ClassObject() = default;
    ClassObject(ClassObject&&) noexcept = default;
    ClassObject& operator=(ClassObject&&) noexcept = default;

    // Whether an object was made.
    explicit operator bool() const { return m_object != nullptr; }
    // Full registered name ("Tavrik.Foo"), or "" when empty.
    const std::string& Name() const;

    // The object as a U, or nullptr when it is empty or not a U.
    template <class U>
    U* Get() const {
        return static_cast<U*>(Cast(typeid(U)));
    }
    // Ownership of the object as a U; nullptr (and the object stays here) when it is not a U.
    // Taking it as a base needs a virtual destructor in that base.
    template <class U>
    std::unique_ptr<U> Take() {
        if constexpr (!std::has_virtual_destructor_v<U>) {
            if (!IsExactly(typeid(U))) {
                return nullptr;
            }
        }
        U* object = Get<U>();
        if (object != nullptr) {
            m_object.release();
        }
        return std::unique_ptr<U>(object);
    }

private:
    friend class ClassFactory;
    using Deleter = void (*)(void*);

    void* Cast(const std::type_info& type) const;
    bool IsExactly(const std::type_info& type) const;

    std::shared_ptr<const Entry> m_entry;
    std::unique_ptr<void, Deleter> m_object{nullptr, nullptr};
};

// Creates objects by type name, the way a reflective runtime would: each class is registered
// once under a short name and made later from "Tavrik." + that name, with its parameterless
// constructor or one registered with argument types. Also reads JSON texts as typed records.
// The registry is process-wide (Reset() for tests); main thread only.
class ClassFactory {
public:
    // Builder returned by Register<T>, to add constructors and bases.
    template <class T>
    class Registration {
    public:
        // Adds the constructor T(Args...); GetClassByName picks it when the argument types match
        // Args exactly (std::any holding decayed values).
        template <class... Args>
        Registration& WithConstructor() {
            ClassFactory::AddConstructor(*m_entry, {std::type_index(typeid(Args))...},
                                         &ClassFactory::Construct<T, Args...>);
            return *this;
        }
        // Lets ClassObject::Get / Take give the object as a Base.
        template <class Base>
        Registration& As() {
            static_assert(std::is_base_of_v<Base, T>, "ClassFactory: As<Base> needs a base of T");
            ClassFactory::AddCast(*m_entry, typeid(Base), [](void* p) -> void* {
                return static_cast<Base*>(static_cast<T*>(p));
            });
            return *this;
        }

    private:
        friend class ClassFactory;
        explicit Registration(std::shared_ptr<ClassObject::Entry> entry)
            : m_entry(std::move(entry)) {}
        std::shared_ptr<ClassObject::Entry> m_entry;
    };

    // Registers T under "Tavrik." + name, replacing an earlier class of that name, with its
    // parameterless constructor when that is accessible to the factory.
    template <class T>
    static Registration<T> Register(std::string_view name) {
        auto entry = NewEntry(name, typeid(T), [](void* p) { delete static_cast<T*>(p); });
        Registration<T> registration(entry);
        if constexpr (requires { new T(); }) {
            registration.template WithConstructor<>();
        }
        return registration;
    }

    // Whether a class is registered as "Tavrik." + generic.
    static bool IsRegistered(std::string_view generic);
    // An object of the class registered as "Tavrik." + generic, made with its parameterless
    // constructor. Empty, with a warning logged, for an unknown name or no such constructor.
    static ClassObject GetClassByName(std::string_view generic);
    // The same with constructor arguments, matched by their exact types.
    static ClassObject GetClassByName(std::string_view generic, std::vector<std::any> args);

    // The JSON text data read as a T (through T's nlohmann from_json); nullopt, with a warning
    // logged, for a text that is not JSON or does not fit T.
    template <class T>
    static std::optional<T> GetClassByName(std::string_view data) {
        try {
            return nlohmann::json::parse(data).get<T>();
        } catch (const nlohmann::json::exception& e) {
            WarnBadJson(typeid(T).name(), e.what());
            return std::nullopt;
        }
    }

    // A T made with args.
    template <class T, class... Args>
    static std::unique_ptr<T> GetClass(Args&&... args) {
        return std::unique_ptr<T>(new T(std::forward<Args>(args)...));
    }

    // Forgets every registration (between tests). Objects already made stay valid.
    static void Reset();

private:
    using Invoke = void* (*)(std::vector<std::any>&);
    using CastFn = void* (*)(void*);

    static std::shared_ptr<ClassObject::Entry> NewEntry(std::string_view name,
                                                        const std::type_info& type,
                                                        ClassObject::Deleter deleter);
    static void AddConstructor(ClassObject::Entry& entry, std::vector<std::type_index> parameters,
                               Invoke invoke);
    static void AddCast(ClassObject::Entry& entry, const std::type_info& base, CastFn cast);
    static void WarnBadJson(const char* typeName, const char* what);

    template <class T, class... Args>
    static void* Construct(std::vector<std::any>& args) {
        return ConstructFrom<T, Args...>(args, std::index_sequence_for<Args...>{});
    }
    template <class T, class... Args, std::size_t... I>
    static void* ConstructFrom([[maybe_unused]] std::vector<std::any>& args,
                               std::index_sequence<I...>) {
        return new T(std::move(*std::any_cast<Args>(&args[I]))...);
    }
};

}  // namespace tavrik
