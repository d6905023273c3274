/*
 * Decodes the input character by character, splicing each accepted one's own bytes in at the
 * caret.
 */
#include "draw/TextField.h"

#include "draw/detail/Utf8.h"

bool CTextField::Insert(std::string_view utf8)
{
    bool all = true;
    for (size_t pos = 0; pos < utf8.size();) {
        const size_t start = pos;
        const uint32_t c = DecodeUtf8(utf8, pos);
        if (c == kUtf8Malformed || c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
            all = false;
            continue;
        }
        const size_t length = pos - start;
        // Characters already inserted stay: from 63 of 64 bytes, "aé" keeps the "a", then 64 + 2
        // returns false.
        if (text.size() + length > maxBytes) return false;
        text.insert(caret, utf8.substr(start, length));
        caret += length;
    }
    return all;
}
