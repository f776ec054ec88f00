/*
 * Checks the values mkdata is given before it makes anything, and renders them for its error
 * messages. A single UTF-8 decoder, sequenceLength, serves both the validity test isUtf8 and the
 * escaping in shown. Every refusal quotes its value through shown. The account, file-name and
 * blank checks raise runtime_error, while passwordFault returns its reason and leaves the decision
 * to its caller.
 */
#include "values.h"

#include <cstdio>
#include <stdexcept>

namespace mkdata {

namespace {

// The length of the UTF-8 sequence at the start of `text`, 0 when it is none (overlong
// forms, surrogates and code points past U+10FFFF included).
size_t sequenceLength(std::string_view text) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    // text must not be empty, since byte(0) reads its first byte; isUtf8 and shown call this only
    // while text is non-empty.
    const unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    size_t length = 0;
    unsigned min = 0, cp = 0;
    // The lead byte fixes the length and the smallest code point that length may carry: C0 80
    // decodes to 0, below 0x80, so this overlong form is refused below.
    if ((lead & 0xE0) == 0xC0) length = 2, min = 0x80, cp = lead & 0x1Fu;
    else if ((lead & 0xF0) == 0xE0) length = 3, min = 0x800, cp = lead & 0x0Fu;
    else if ((lead & 0xF8) == 0xF0) length = 4, min = 0x10000, cp = lead & 0x07u;
    else return 0;
    // A sequence cut off at the end of the text is refused here rather than read past its end.
    if (text.size() < length) return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (byte(i) & 0x3Fu);
    }
    // For example, ED A0 80 decodes to 0xD800, a surrogate, and F4 90 80 80 decodes to 0x110000;
    // both give 0.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return length;
}

bool isControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

// A blank: the ASCII white space, and the no-break space (U+00A0) typed as one.
bool startsWithBlank(std::string_view text) {
    // front() requires non-empty text; allBlank and the scan in checkAccountName call it only
    // while text remains.
    return text.front() == ' ' || text.front() == '\t' || text.front() == '\v' || text.front() == '\f' ||
           text.substr(0, 2) == "\xC2\xA0";
}

bool allBlank(std::string_view text) {
    while (!text.empty()) {
        if (!startsWithBlank(text) && text.front() != '\n' && text.front() != '\r') return false;
        // The two bytes of the no-break space are skipped together, so its A0 byte is never judged
        // alone as not blank.
        text.remove_prefix(text.substr(0, 2) == "\xC2\xA0" ? 2 : 1);
    }
    return true;
}

}  // namespace

bool isUtf8(std::string_view text) {
    while (!text.empty()) {
        const size_t length = sequenceLength(text);
        if (length == 0) return false;
        text.remove_prefix(length);
    }
    return true;
}

std::string shown(std::string_view value) {
    std::string out = "'";
    while (!value.empty()) {
        const size_t length = sequenceLength(value);
        const auto c = static_cast<unsigned char>(value.front());
        // An invalid byte or a control byte is escaped on its own and the scan moves one byte on,
        // so 0xFF shows as \xFF and DEL as \x7F. A valid sequence is copied whole.
        if (length == 0 || isControl(c)) {
            char escaped[8];
            if (c == '\n') std::snprintf(escaped, sizeof escaped, "\\n");
            else if (c == '\t') std::snprintf(escaped, sizeof escaped, "\\t");
            else std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            out += escaped;
            value.remove_prefix(1);
        } else {
            out.append(value.substr(0, length));
            value.remove_prefix(length);
        }
    }
    return out + "'";
}

void checkAccountName(const std::string& name) {
    const auto refuse = [&](const std::string& why) {
        throw std::runtime_error("account " + shown(name) + ": " + why);
    };
    if (name.empty()) throw std::runtime_error("an account needs a name");
    if (!isUtf8(name)) refuse("not UTF-8 text");
    // The scan moves one byte at a time. This is safe after the UTF-8 check because continuation
    // bytes (0x80 to 0xBF) match neither test, while the C2 of a no-break space is caught as a
    // blank.
    for (std::string_view rest = name; !rest.empty(); rest.remove_prefix(1)) {
        if (isControl(static_cast<unsigned char>(rest.front())))
            refuse("an account name may not hold a control character");
        if (startsWithBlank(rest)) refuse("an account name may not hold a blank");
    }
}

std::optional<std::string> passwordFault(std::string_view password) {
    if (password.empty()) return "it is empty";
    if (!isUtf8(password)) return "it is not UTF-8 text";
    return std::nullopt;
}

void checkFileName(const std::string& option, const std::string& name) {
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        throw std::runtime_error(option + " " + shown(name) + ": not a file name (one name in the folder, no '/')");
}

void checkNotBlank(const std::string& option, const std::string& value) {
    // An empty value counts as blank too, because allBlank returns true on empty text;
    // "\t\xC2\xA0\n" is refused the same way.
    if (allBlank(value)) throw std::runtime_error(option + " " + shown(value) + ": blank");
}

}  // namespace mkdata
