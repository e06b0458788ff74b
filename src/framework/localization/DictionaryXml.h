#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "framework/localization/Language.h"

namespace fw {

// Dictionary text that cannot be taken. The message starts with "line N: ", N counting from 1,
// so a translator can find the fault in the file.
class DictionaryXmlError : public std::runtime_error {
public:
    DictionaryXmlError(int line, const std::string& detail);
    int Line() const { return m_Line; }

private:
    int m_Line;
};

struct DictionaryString {
    Language language;
    std::string key;
    std::string value;
};

// Every string of a dictionary text (the format LocalizationComponent describes), checked: the
// XML must be well formed, without a document type declaration (so no entity can expand), each
// attribute given once, and every reference one of the five predefined entities or a character
// reference. Throws DictionaryXmlError naming the line of the first fault.
std::vector<DictionaryString> ReadDictionaryXml(std::string_view text);

}  // namespace fw
