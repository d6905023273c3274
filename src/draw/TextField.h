#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// One line of UTF-8 text being edited with a caret: a name, a number, a
// file name. It only edits; a program feeds it (CInput's typed text to
// Insert, its key presses to Backspace, Delete and the caret moves) and
// draws it with either font: DrawTextField (Canvas.h) draws the text and
// the caret at the width of BeforeCaret() in the same font (TextSize), as
// the Breakout example does.
//
// What always holds: text is well-formed UTF-8 with no control character
// (U+0000-U+001F, U+007F-U+009F) and at most maxBytes bytes; caret is a
// byte offset from 0 to text.size() at the start of a character (or the
// end). Setting the fields directly is the caller's promise to keep this.
struct CTextField {
    std::string text;
    size_t caret = 0;
    size_t maxBytes = 64;

    // Inserts utf8's characters at the caret, in order, and moves the caret
    // past them. Bytes of no well-formed character and control characters
    // (a line break among them) are skipped; insertion stops at the first
    // character that would take text past maxBytes. True when every byte
    // of utf8 went in.
    bool Insert(std::string_view utf8);

    // Removes the whole character before (Backspace) or after (Delete) the
    // caret; nothing at the start (Backspace) or the end (Delete).
    void Backspace()
    {
        const size_t start = PreviousStart();
        text.erase(start, caret - start);
        caret = start;
    }
    void Delete() { text.erase(caret, NextStart() - caret); }

    // The caret one whole character left or right, or to either end; it
    // stays put at the end it is moved towards.
    void Left() { caret = PreviousStart(); }
    void Right() { caret = NextStart(); }
    void Home() { caret = 0; }
    void End() { caret = text.size(); }

    void Clear()
    {
        text.clear();
        caret = 0;
    }

    // The text before the caret, whose width places the caret.
    std::string_view BeforeCaret() const { return std::string_view(text).substr(0, caret); }

private:
    static bool Continues(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }
    size_t PreviousStart() const
    {
        size_t i = caret;
        if (i == 0) return 0;
        do --i;
        while (i > 0 && Continues(text[i]));
        return i;
    }
    size_t NextStart() const
    {
        size_t i = caret;
        if (i == text.size()) return i;
        do ++i;
        while (i < text.size() && Continues(text[i]));
        return i;
    }
};
