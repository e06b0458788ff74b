/*
 * Turns dictionary XML into a flat list of language, key and value, or throws at the first fault
 * with its line. pugixml does the parsing, and a walk over root, dictionaries and strings then
 * applies the stricter rules that pugixml leaves open. Attribute values pass through a decoder of
 * their own, so keys are compared in decoded form. The list is returned only when the whole text
 * has passed, so a caller never gets part of a dictionary.
 */
#include "framework/localization/DictionaryXml.h"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <set>
#include <utility>

namespace fw {

namespace {

// Appends one code point as one to four bytes. U+20AC takes the three-byte branch: 0xE0 | 2, 0x80
// | 0x02 and 0x80 | 0x2C give E2 82 AC. The range is not checked here; Decode has already refused
// zero, surrogates and values above 0x10FFFF.
void AppendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Holds only a view of the text, which must outlive the reader: line numbers are counted in it
// after parsing.
class Reader {
public:
    explicit Reader(std::string_view text) : m_Text(text) {}

    std::vector<DictionaryString> Read() {
        // References are left alone by pugixml (no parse_escapes) and decoded here, strictly;
        // no end-of-line conversion either, so node offsets stay offsets into the text.
        pugi::xml_document doc;
        // parse_doctype keeps a document type declaration as a node, so the loop below can refuse
        // it; without the flag pugixml would skip it silently.
        const pugi::xml_parse_result result =
            doc.load_buffer(m_Text.data(), m_Text.size(), pugi::parse_minimal | pugi::parse_doctype,
                            pugi::encoding_utf8);
        if (!result) {
            throw DictionaryXmlError(LineAt(result.offset), Describe(result.status));
        }
        // pugixml accepts several top-level elements, so a second one is refused here. A text with
        // no element has already failed in the parse, so root is set after the loop.
        pugi::xml_node root;
        for (pugi::xml_node node : doc.children()) {
            if (node.type() == pugi::node_doctype) {
                Fail(node, "document type declarations are not supported");
            }
            if (node.type() == pugi::node_element) {
                if (root) {
                    Fail(node, "content after the root element");
                }
                root = node;
            }
        }
        CheckAttributes(root);
        if (std::strcmp(root.name(), "Dictionaries") != 0) {
            Fail(root,
                 std::string("the root element must be <Dictionaries>, not <") + root.name() + ">");
        }
        std::vector<DictionaryString> strings;
        // Spans the whole text, not one <Dictionary>: two blocks for the same language are joined,
        // but a key found in both is an error.
        std::set<std::pair<Language, std::string>> seen;
        for (pugi::xml_node dictionary : root.children()) {
            // Loose text between elements is passed over without an error.
            if (dictionary.type() != pugi::node_element) {
                continue;
            }
            CheckAttributes(dictionary);
            if (std::strcmp(dictionary.name(), "Dictionary") != 0) {
                Fail(dictionary,
                     std::string("expected <Dictionary>, found <") + dictionary.name() + ">");
            }
            const pugi::xml_attribute languageName = dictionary.attribute("Language");
            if (!languageName) {
                Fail(dictionary, "<Dictionary> has no Language");
            }
            const std::string name = Decode(dictionary, languageName);
            const std::optional<Language> language = ParseLanguage(name);
            // "Unspecified" is a name ParseLanguage accepts, so it has to be excluded separately.
            if (!language || *language == Language::Unspecified) {
                Fail(dictionary, "unknown language '" + name + "'");
            }
            for (pugi::xml_node entry : dictionary.children()) {
                if (entry.type() != pugi::node_element) {
                    continue;
                }
                CheckAttributes(entry);
                if (std::strcmp(entry.name(), "String") != 0) {
                    Fail(entry, std::string("expected <String>, found <") + entry.name() + ">");
                }
                const pugi::xml_attribute keyAttribute = entry.attribute("Key");
                const pugi::xml_attribute valueAttribute = entry.attribute("Value");
                // A missing Key and an empty one fail alike. For Value only absence is an error;
                // an empty text is allowed.
                const std::string key = keyAttribute ? Decode(entry, keyAttribute) : "";
                if (key.empty()) {
                    Fail(entry, "<String> has no Key");
                }
                if (!valueAttribute) {
                    Fail(entry, "<String Key=\"" + key + "\"> has no Value");
                }
                if (!seen.emplace(*language, key).second) {
                    Fail(entry, "key '" + key + "' appears twice for " +
                                    std::string(LanguageName(*language)));
                }
                strings.push_back({*language, key, Decode(entry, valueAttribute)});
            }
        }
        return strings;
    }

private:
    int LineAt(std::ptrdiff_t offset) const {
        const auto end = static_cast<std::size_t>(
            std::clamp<std::ptrdiff_t>(offset, 0, static_cast<std::ptrdiff_t>(m_Text.size())));
        return 1 + static_cast<int>(std::count(m_Text.begin(), m_Text.begin() + end, '\n'));
    }

    // Callers rely on this not returning and use the checked value straight afterwards. The line
    // is that of the element's start, even if the faulty attribute stands further down.
    [[noreturn]] void Fail(pugi::xml_node node, const std::string& detail) const {
        throw DictionaryXmlError(LineAt(node.offset_debug()), detail);
    }

    static std::string Describe(pugi::xml_parse_status status) {
        switch (status) {
            case pugi::status_no_document_element:
                return "the text holds no root element";
            case pugi::status_bad_comment:
                return "unterminated comment";
            case pugi::status_bad_cdata:
                return "unterminated CDATA section";
            case pugi::status_bad_pi:
                return "unterminated processing instruction";
            case pugi::status_bad_start_element:
                return "bad start tag";
            case pugi::status_bad_attribute:
                return "bad attribute (values must be quoted and hold no '<')";
            case pugi::status_bad_end_element:
                return "bad end tag";
            case pugi::status_end_element_mismatch:
                return "an end tag does not match its start tag";
            case pugi::status_unrecognized_tag:
                return "unsupported markup declaration";
            default: {
                // For statuses without a wording of their own, a result object is filled in just
                // to get pugixml's description.
                pugi::xml_parse_result result;
                result.status = status;
                return result.description();
            }
        }
    }

    // pugixml keeps repeated attributes and a lookup by name returns the first, so without this
    // check the second value would be lost unnoticed.
    void CheckAttributes(pugi::xml_node element) const {
        std::set<std::string_view> names;
        for (pugi::xml_attribute a : element.attributes()) {
            if (!names.insert(a.name()).second) {
                Fail(element, std::string("attribute '") + a.name() + "' appears twice in <" +
                                  element.name() + ">");
            }
        }
    }

    // The value of an attribute with its references decoded.
    std::string Decode(pugi::xml_node element, pugi::xml_attribute attribute) const {
        const std::string_view raw = attribute.value();
        std::string out;
        for (std::size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] != '&') {
                out += raw[i];
                continue;
            }
            const std::size_t semi = raw.find(';', i);
            // The largest code point, written &#x10FFFF;, has its ';' 9 characters after the '&',
            // so 12 leaves room for a few leading zeros while a stray '&' does not pair with a
            // distant ';'.
            if (semi == std::string_view::npos || semi - i > 12) {
                Fail(element, "unterminated entity reference");
            }
            const std::string_view ref = raw.substr(i + 1, semi - i - 1);
            // Continues after the ';', so decoded characters are not scanned again: "&amp;lt;"
            // yields the text "&lt;", not '<'.
            i = semi;
            static constexpr std::pair<std::string_view, char> kEntities[] = {
                {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
            const auto entity = std::find_if(std::begin(kEntities), std::end(kEntities),
                                             [ref](const auto& e) { return e.first == ref; });
            if (entity != std::end(kEntities)) {
                out += entity->second;
                continue;
            }
            // The size test comes first so that ref[0] and ref[1] exist; it also turns away "&;"
            // and "&#;".
            if (ref.size() < 2 || ref[0] != '#') {
                Fail(element, "unknown entity '&" + std::string(ref) + ";'");
            }
            // Only a lower-case x marks hexadecimal; "&#X41;" is read as decimal and fails on the
            // X.
            const bool hex = ref[1] == 'x';
            const std::string_view digits = ref.substr(hex ? 2 : 1);
            std::uint32_t cp = 0;
            const auto [end, ec] =
                std::from_chars(digits.data(), digits.data() + digits.size(), cp, hex ? 16 : 10);
            // from_chars stops at the first character that is no digit, so the end must be
            // compared too. "&#x;" leaves no digits, and "&#4294967296;" overflows 32 bits and is
            // reported through ec.
            if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() ||
                digits[0] == '+' || digits[0] == '-') {
                Fail(element, "bad character reference '&" + std::string(ref) + ";'");
            }
            if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
                Fail(element,
                     "character reference '&" + std::string(ref) + ";' is not a character");
            }
            AppendUtf8(out, cp);
        }
        return out;
    }

    std::string_view m_Text;
};

}  // namespace

// The line goes into the message for people and is kept apart for code that calls Line().
DictionaryXmlError::DictionaryXmlError(int line, const std::string& detail)
    : std::runtime_error("line " + std::to_string(line) + ": " + detail), m_Line(line) {}

std::vector<DictionaryString> ReadDictionaryXml(std::string_view text) {
    return Reader(text).Read();
}

}  // namespace fw
