/*
 * Turns XML text into a tree of XmlElement values in one forward pass. Parse builds a Reader whose
 * methods share one position and one line counter: ReadDocument skips what may precede the root,
 * ReadElement reads the root and calls itself for children, and smaller helpers consume names,
 * values and references. After the constructor the position moves only through Advance, which
 * keeps the line number right for errors. The first fault throws XmlError, so a caller gets the
 * whole tree or nothing.
 */
#include "framework/localization/XmlDocument.h"

#include <cstdint>

namespace fw {

namespace {

// Bounds the recursion of ReadElement, and with it the stack that nested text can use. The root is
// depth 1, so 256 levels are read and the 257th throws.
constexpr int kMaxDepth = 256;

// Bytes from 0x80 up belong to multi-byte UTF-8 characters and pass undecoded, so names in other
// scripts work. The parameter is unsigned because a signed char holding such a byte would be
// negative and fail the test.
bool IsNameStart(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
}

bool IsNameChar(unsigned char c) {
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Puts the top bits in a lead byte that tells the length, then six bits in each following byte.
// U+5E7F takes the three-byte branch and gives E5 B9 BF. The caller has already refused surrogates
// and values above 0x10FFFF, so four bytes are enough.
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

// Recursive-descent reader over the whole text; m_Line follows every line feed consumed.
class Reader {
public:
    explicit Reader(std::string_view text) : m_Text(text) {
        if (m_Text.substr(0, 3) == "\xEF\xBB\xBF") {
            m_Pos = 3;
        }
    }

    XmlElement ReadDocument() {
        SkipMisc();
        if (AtEnd()) {
            Fail("the text holds no root element");
        }
        if (!StartsWith("<")) {
            Fail("text outside the root element");
        }
        XmlElement root = ReadElement(1);
        SkipMisc();
        if (!AtEnd()) {
            Fail("content after the root element");
        }
        return root;
    }

private:
    [[noreturn]] void Fail(const std::string& detail) const { throw XmlError(m_Line, detail); }

    bool AtEnd() const { return m_Pos >= m_Text.size(); }
    bool StartsWith(std::string_view s) const { return m_Text.substr(m_Pos, s.size()) == s; }
    // The '\0' at the end lets callers compare without a bounds check. A NUL byte in the text
    // looks the same, so loops test AtEnd as well.
    char Peek() const { return AtEnd() ? '\0' : m_Text[m_Pos]; }

    // Stops at the end of the text, so m_Pos never exceeds its size. StartsWith relies on that,
    // because substr throws when its start lies past the end.
    void Advance(std::size_t n) {
        for (std::size_t i = 0; i < n && m_Pos < m_Text.size(); ++i) {
            if (m_Text[m_Pos++] == '\n') {
                ++m_Line;
            }
        }
    }

    void SkipSpace() {
        while (!AtEnd() && IsSpace(Peek())) {
            Advance(1);
        }
    }

    // Consumes up to and including terminator; fails with what when it never comes.
    std::string_view ReadUntil(std::string_view terminator, const char* what) {
        const std::size_t end = m_Text.find(terminator, m_Pos);
        if (end == std::string_view::npos) {
            // The body has not been consumed yet, so the error names the line where the construct
            // opened, not the last line of the text.
            Fail(std::string("unterminated ") + what);
        }
        const std::string_view body = m_Text.substr(m_Pos, end - m_Pos);
        Advance(end - m_Pos + terminator.size());
        return body;
    }

    // White space, comments and processing instructions between top-level items.
    void SkipMisc() {
        for (;;) {
            SkipSpace();
            if (StartsWith("<!--")) {
                // The opener is consumed before the search so that its dashes cannot serve as the
                // terminator: "<!-->" is still an open comment.
                Advance(4);
                ReadUntil("-->", "comment");
            } else if (StartsWith("<?")) {
                Advance(2);
                ReadUntil("?>", "processing instruction");
            } else if (StartsWith("<!DOCTYPE") || StartsWith("<!doctype")) {
                Fail("document type declarations are not supported");
            } else {
                return;
            }
        }
    }

    std::string ReadName() {
        const std::size_t start = m_Pos;
        if (AtEnd() || !IsNameStart(static_cast<unsigned char>(Peek()))) {
            Fail("expected a name");
        }
        while (!AtEnd() && IsNameChar(static_cast<unsigned char>(Peek()))) {
            Advance(1);
        }
        return std::string(m_Text.substr(start, m_Pos - start));
    }

    // Decodes one entity or character reference; m_Pos is on the "&".
    void ReadReference(std::string& out) {
        Advance(1);
        const std::size_t semi = m_Text.find(';', m_Pos);
        // The limit keeps a stray "&" from pairing with a semicolon far away in the text. The
        // longest reference without leading zeros, such as "#x10FFFF", has 8 characters.
        if (semi == std::string_view::npos || semi - m_Pos > 12) {
            Fail("unterminated entity reference");
        }
        const std::string_view ref = m_Text.substr(m_Pos, semi - m_Pos);
        Advance(ref.size() + 1);
        if (ref == "lt") {
            out += '<';
        } else if (ref == "gt") {
            out += '>';
        } else if (ref == "amp") {
            out += '&';
        } else if (ref == "quot") {
            out += '"';
        } else if (ref == "apos") {
            out += '\'';
        } else if (ref.size() >= 2 && ref[0] == '#') {
            // Only a lower-case x marks hexadecimal. In "&#X41;" the X is taken as a decimal digit
            // and refused below.
            const bool hex = ref[1] == 'x';
            const std::string_view digits = ref.substr(hex ? 2 : 1);
            if (digits.empty()) {
                Fail("bad character reference '&" + std::string(ref) + ";'");
            }
            std::uint32_t cp = 0;
            for (char c : digits) {
                int d = -1;
                if (c >= '0' && c <= '9') {
                    d = c - '0';
                } else if (hex && c >= 'a' && c <= 'f') {
                    d = c - 'a' + 10;
                } else if (hex && c >= 'A' && c <= 'F') {
                    d = c - 'A' + 10;
                }
                if (d < 0) {
                    Fail("bad character reference '&" + std::string(ref) + ";'");
                }
                // Adds one digit at a time: "&#10;" goes 1, then 1 * 10 + 0 = 10, a line feed;
                // "&#x26;" goes 2, then 2 * 16 + 6 = 38, an ampersand.
                cp = cp * (hex ? 16u : 10u) + static_cast<std::uint32_t>(d);
                // Tested after each digit, not once at the end, so the value being multiplied is
                // at most 0x10FFFF and the 32-bit arithmetic cannot wrap back into range.
                if (cp > 0x10FFFF) {
                    Fail("character reference '&" + std::string(ref) + ";' is out of range");
                }
            }
            // Surrogate halves are not characters and have no valid UTF-8 form, and XML does not
            // allow NUL even as a reference.
            if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF)) {
                Fail("character reference '&" + std::string(ref) + ";' is not a character");
            }
            AppendUtf8(out, cp);
        } else {
            Fail("unknown entity '&" + std::string(ref) + ";'");
        }
    }

    std::string ReadAttributeValue() {
        const char quote = Peek();
        if (quote != '"' && quote != '\'') {
            Fail("attribute value must be quoted");
        }
        Advance(1);
        std::string value;
        for (;;) {
            if (AtEnd()) {
                Fail("unterminated attribute value");
            }
            const char c = Peek();
            // Only the quote that opened the value closes it, so the other kind may appear inside
            // as plain text.
            if (c == quote) {
                Advance(1);
                return value;
            }
            if (c == '<') {
                Fail("'<' inside an attribute value");
            }
            if (c == '&') {
                // Decoded characters go straight to value and are not looked at again, so "&quot;"
                // does not end the value and "&lt;" does not trip the check above.
                ReadReference(value);
            } else {
                value += c;
                Advance(1);
            }
        }
    }

    XmlElement ReadElement(int depth) {
        if (depth > kMaxDepth) {
            Fail("elements nested too deeply");
        }
        XmlElement element;
        // Taken before anything is consumed, so it stays the line of the "<" even when the tag
        // spans several lines.
        element.line = m_Line;
        Advance(1);  // "<"
        element.name = ReadName();
        // Attributes, then ">" or "/>".
        for (;;) {
            // Must be noted before SkipSpace removes the evidence. It matters only if an attribute
            // follows: <a b="1"/> is accepted, while <a b="1"c="2"/> is refused.
            const bool spaced = !AtEnd() && IsSpace(Peek());
            SkipSpace();
            if (StartsWith("/>")) {
                Advance(2);
                return element;
            }
            if (StartsWith(">")) {
                Advance(1);
                break;
            }
            if (AtEnd()) {
                Fail("unterminated start tag <" + element.name + ">");
            }
            if (!spaced) {
                Fail("expected white space before an attribute of <" + element.name + ">");
            }
            std::string attrName = ReadName();
            SkipSpace();
            if (Peek() != '=') {
                Fail("attribute '" + attrName + "' has no value");
            }
            Advance(1);
            SkipSpace();
            std::string value = ReadAttributeValue();
            // Checked before the pair is stored, since the new attribute would otherwise find
            // itself.
            if (element.Attribute(attrName) != nullptr) {
                Fail("attribute '" + attrName + "' appears twice in <" + element.name + ">");
            }
            element.attributes.emplace_back(std::move(attrName), std::move(value));
        }
        // Content up to the matching end tag.
        for (;;) {
            if (AtEnd()) {
                Fail("element <" + element.name + "> is never closed");
            }
            // The order of these tests matters, because the longer prefixes must be tried before
            // the shorter ones they begin with: "<![CDATA[" before "<!", and a bare "<", which
            // starts a child, last.
            if (StartsWith("</")) {
                Advance(2);
                const std::string endName = ReadName();
                SkipSpace();
                if (Peek() != '>') {
                    Fail("bad end tag </" + endName + ">");
                }
                Advance(1);
                if (endName != element.name) {
                    Fail("end tag </" + endName + "> does not match <" + element.name + ">");
                }
                return element;
            }
            if (StartsWith("<!--")) {
                Advance(4);
                ReadUntil("-->", "comment");
            } else if (StartsWith("<![CDATA[")) {
                Advance(9);
                // CDATA is copied as written, so "&amp;" in it stays five characters and "<" opens
                // no child.
                element.text += ReadUntil("]]>", "CDATA section");
            } else if (StartsWith("<?")) {
                Advance(2);
                ReadUntil("?>", "processing instruction");
            } else if (StartsWith("<!")) {
                Fail("unsupported markup declaration");
            } else if (StartsWith("<")) {
                // The child consumes its own end tag, so this loop carries on right behind it.
                // Text from both sides joins: "a<b/>c" gives the text "ac" and one child.
                element.children.push_back(ReadElement(depth + 1));
            } else if (Peek() == '&') {
                ReadReference(element.text);
            } else {
                // White space is kept too, so the line breaks and indentation between child
                // elements end up in the parent's text.
                element.text += Peek();
                Advance(1);
            }
        }
    }

    std::string_view m_Text;
    std::size_t m_Pos = 0;
    int m_Line = 1;
};

}  // namespace

XmlError::XmlError(int line, const std::string& detail)
    : std::runtime_error("line " + std::to_string(line) + ": " + detail), m_Line(line) {}

// A linear search with exact, case-sensitive comparison. The pointer leads into attributes, so it
// must not be used after that list changes or the element is gone.
const std::string* XmlElement::Attribute(std::string_view attributeName) const {
    for (const auto& [key, value] : attributes) {
        if (key == attributeName) {
            return &value;
        }
    }
    return nullptr;
}

// The tree holds its own strings, so text has to stay alive only during this call.
XmlElement XmlDocument::Parse(std::string_view text) {
    return Reader(text).ReadDocument();
}

}  // namespace fw
