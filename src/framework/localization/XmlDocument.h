#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fw {

// Text that is not well-formed XML of the subset XmlDocument reads. The message starts with
// "line N: ", N counting from 1, so a translator can find the fault in the file.
class XmlError : public std::runtime_error {
public:
    XmlError(int line, const std::string& detail);
    // The 1-based line the fault was found on.
    int Line() const { return m_Line; }

private:
    int m_Line;
};

// One element: its name, its attributes in document order, its child elements and the text
// directly inside it (entity references decoded, pieces around children joined).
struct XmlElement {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::vector<XmlElement> children;
    std::string text;
    int line = 0;  // 1-based line of the element's start tag

    // The value of the attribute of that exact name, or null.
    const std::string* Attribute(std::string_view attributeName) const;
};

// A small reader for the XML that data files (dictionaries) are written in: one root element,
// elements with attributes in single or double quotes, text, the five predefined entities and
// character references, CDATA sections, comments and processing instructions (skipped). Document
// type declarations are refused, so no entity can expand. Input is UTF-8 (a leading byte-order
// mark is skipped); nesting deeper than 256 elements is refused.
class XmlDocument {
public:
    // The root element of text; throws XmlError on anything not well-formed.
    static XmlElement Parse(std::string_view text);
};

}  // namespace fw
