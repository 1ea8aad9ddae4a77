#include "app/rewrite/terminal_text.h"

#include <cstdint>

namespace tavlo {

namespace {

uint8_t ByteAt(std::string_view text, size_t at) {
    return at < text.size() ? uint8_t(text[at]) : 0;
}

bool IsContinuation(uint8_t byte) {
    return (byte & 0xC0) == 0x80;
}

// The bytes of the UTF-8 character at text[at] that no terminal takes for a
// control; 0 when the bytes there are a control or no character (an
// overlong form, a surrogate, past U+10FFFF, cut short).
size_t PrintableLength(std::string_view text, size_t at) {
    const uint8_t lead = ByteAt(text, at);
    if (lead >= 0x20 && lead < 0x7F) return 1;
    // The second byte's range where the lead byte narrows it.
    uint8_t low = 0x80, high = 0xBF;
    size_t length = 0;
    if (lead == 0xC2) {
        low = 0xA0;  // U+0080 to U+009F are the C1 controls
        length = 2;
    } else if (lead > 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
        length = 3;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
        length = 4;
    } else {
        return 0;
    }
    const uint8_t second = ByteAt(text, at + 1);
    if (second < low || second > high) return 0;
    for (size_t i = 2; i < length; ++i) {
        if (!IsContinuation(ByteAt(text, at + i))) return 0;
    }
    return length;
}

void AppendEscaped(std::string& shown, uint8_t byte) {
    switch (byte) {
        case '\n': shown += "\\n"; return;
        case '\t': shown += "\\t"; return;
        case '\r': shown += "\\r"; return;
        default: break;
    }
    const char* const digits = "0123456789abcdef";
    shown += "\\x";
    shown += digits[byte >> 4];
    shown += digits[byte & 0xF];
}

}  // namespace

std::string TerminalText(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const size_t length = PrintableLength(text, at);
        if (length == 0) {
            AppendEscaped(shown, uint8_t(text[at++]));
        } else {
            shown.append(text.substr(at, length));
            at += length;
        }
    }
    return shown;
}

}  // namespace tavlo
