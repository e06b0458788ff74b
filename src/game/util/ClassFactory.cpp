/*
 * Builds objects from class names through a process-wide map of shared Entry records. Registration
 * creates a record with NewEntry and extends it with AddConstructor and AddCast; GetClassByName
 * then picks a constructor by exact argument types and returns a ClassObject that shares the
 * record. Objects are held as void pointers, so typed access goes through Cast, which compares
 * type_index values before handing a pointer out.
 */
#include "game/util/ClassFactory.h"

#include <algorithm>

#include "framework/log/Log.h"

namespace tavrik {

// What the registry knows about one class. Shared with the objects made from it, so Reset() never
// leaves an object without its deleter.
struct ClassObject::Entry {
    // parameters must be in the order in which invoke reads its arguments, because the factory's
    // Construct casts args[i] by position.
    struct Constructor {
        std::vector<std::type_index> parameters;
        void* (*invoke)(std::vector<std::any>&);
    };

    std::string name;
    std::type_index type;
    // Must be given the pointer as the registered class itself, not as a base, because it casts
    // the void pointer straight back to that class.
    Deleter deleter;
    std::vector<Constructor> constructors;
    // A function for each base rather than a flag, since a base subobject can lie at a different
    // address from the whole object.
    std::vector<std::pair<std::type_index, void* (*)(void*)>> casts;
};

namespace {

constexpr std::string_view kNamespacePrefix = "Tavrik.";

std::unordered_map<std::string, std::shared_ptr<ClassObject::Entry>>& Registry() {
    static std::unordered_map<std::string, std::shared_ptr<ClassObject::Entry>> registry;
    return registry;
}

std::string FullName(std::string_view generic) {
    return std::string(kNamespacePrefix) + std::string(generic);
}

// The names come from type_info::name(), whose form depends on the compiler. They serve the log
// text only.
std::string DescribeArgs(const std::vector<std::any>& args) {
    std::string out;
    for (const std::any& arg : args) {
        if (!out.empty()) {
            out += ", ";
        }
        out += arg.type().name();
    }
    return out;
}

}  // namespace

const std::string& ClassObject::Name() const {
    static const std::string kEmpty;
    return m_entry ? m_entry->name : kEmpty;
}

// An object is stored only together with its entry, so a non-null m_object means m_entry can be
// used. Bases are not searched further up: a base of a base is found only if it was registered
// with As itself.
void* ClassObject::Cast(const std::type_info& type) const {
    if (!m_object) {
        return nullptr;
    }
    if (m_entry->type == std::type_index(type)) {
        return m_object.get();
    }
    for (const auto& [base, cast] : m_entry->casts) {
        if (base == std::type_index(type)) {
            return cast(m_object.get());
        }
    }
    return nullptr;
}

bool ClassObject::IsExactly(const std::type_info& type) const {
    return m_entry && m_entry->type == std::type_index(type);
}

std::shared_ptr<ClassObject::Entry> ClassFactory::NewEntry(std::string_view name,
                                                           const std::type_info& type,
                                                           ClassObject::Deleter deleter) {
    auto entry = std::make_shared<ClassObject::Entry>(
        ClassObject::Entry{FullName(name), std::type_index(type), deleter, {}, {}});
    // Replaces the map's entry for a reused name. Objects made earlier keep the old record through
    // their own shared pointer.
    Registry()[entry->name] = entry;
    return entry;
}

void ClassFactory::AddConstructor(ClassObject::Entry& entry,
                                  std::vector<std::type_index> parameters, Invoke invoke) {
    auto& list = entry.constructors;
    const auto same = std::find_if(list.begin(), list.end(),
                                   [&](const auto& c) { return c.parameters == parameters; });
    // Registering the same parameter list again replaces its function, so each list occurs once
    // and the lookup has a single match.
    if (same != list.end()) {
        same->invoke = invoke;
    } else {
        list.push_back({std::move(parameters), invoke});
    }
}

void ClassFactory::AddCast(ClassObject::Entry& entry, const std::type_info& base, CastFn cast) {
    entry.casts.emplace_back(std::type_index(base), cast);
}

bool ClassFactory::IsRegistered(std::string_view generic) {
    return Registry().count(FullName(generic)) != 0;
}

ClassObject ClassFactory::GetClassByName(std::string_view generic) {
    return GetClassByName(generic, {});
}

ClassObject ClassFactory::GetClassByName(std::string_view generic, std::vector<std::any> args) {
    const std::string name = FullName(generic);
    const auto found = Registry().find(name);
    if (found == Registry().end()) {
        fw::Log::Warning("ClassFactory: no class is registered as '" + name + "'");
        return {};
    }
    const std::shared_ptr<ClassObject::Entry>& entry = found->second;
    std::vector<std::type_index> types;
    types.reserve(args.size());
    for (const std::any& arg : args) {
        types.emplace_back(arg.type());
    }
    for (const auto& constructor : entry->constructors) {
        // No conversions are tried: an int argument does not match a constructor registered for
        // long, and a string literal held in std::any is a const char*, not a std::string.
        if (constructor.parameters == types) {
            ClassObject object;
            object.m_entry = entry;
            // invoke may move values out of args, which is this call's own vector. The entry's
            // deleter is attached at once, so the object is destroyed as its real class.
            object.m_object = std::unique_ptr<void, ClassObject::Deleter>(constructor.invoke(args),
                                                                          entry->deleter);
            return object;
        }
    }
    fw::Log::Warning("ClassFactory: '" + name + "' has no constructor taking (" +
                     DescribeArgs(args) + ")");
    return {};
}

void ClassFactory::Reset() {
    Registry().clear();
}

void ClassFactory::WarnBadJson(const char* typeName, const char* what) {
    fw::Log::Warning(std::string("ClassFactory: cannot read a ") + typeName +
                     " from JSON: " + what);
}

}  // namespace tavrik
