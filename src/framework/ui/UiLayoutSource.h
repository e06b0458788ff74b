#pragma once

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

#include "framework/scene/Node.h"

namespace fw {

// Remembers the layout description a node was built from, so the UI can build another copy
// of it (a list entry made from a template). Runtime changes to the node are not part of it.
class UiLayoutSource : public Component {
public:
    UiLayoutSource(std::shared_ptr<const nlohmann::json> document,
                   const nlohmann::json* description, std::string source)
        : m_Document(std::move(document)),
          m_Description(description),
          m_Source(std::move(source)) {}

    const std::shared_ptr<const nlohmann::json>& Document() const { return m_Document; }
    const nlohmann::json& Description() const { return *m_Description; }
    const std::string& Source() const { return m_Source; }

private:
    std::shared_ptr<const nlohmann::json> m_Document;  // keeps the description alive
    const nlohmann::json* m_Description;
    std::string m_Source;
};

}  // namespace fw
