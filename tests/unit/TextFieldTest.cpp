/*
 * Runs CTextField's editing calls through a table of cases, each written as a text with '|' at the
 * caret. FieldOf parses the starting text into a field, the case's lambda edits it, and Show
 * writes the result back in the same notation for comparison. After each edit the loop also checks
 * the byte limit and that BeforeCaret() matches the text up to the caret.
 */
#include "draw/TextField.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// A field's text with the caret shown as '|'.
std::string Show(const CTextField& f)
{
    // A caret beyond the end makes the second substr throw std::out_of_range.
    return f.text.substr(0, f.caret) + "|" + f.text.substr(f.caret);
}

struct EditCase {
    const char* label;
    std::string start;  // text with '|' at the caret
    // Bytes, not characters: at limit 5, "abc" plus the three-byte euro would be 6, so the euro is
    // refused and the "d" after it is not tried.
    size_t maxBytes;
    std::function<void(CTextField&)> edit;
    std::string expected;  // likewise
};

// shown must contain '|', and the first one counts: "a|b" gives caret 1 and text "ab".
CTextField FieldOf(const std::string& shown, size_t maxBytes)
{
    CTextField f;
    f.caret = shown.find('|');
    f.text = shown.substr(0, f.caret) + shown.substr(f.caret + 1);
    f.maxBytes = maxBytes;
    return f;
}

// é is two bytes, € three, 𝄞 (U+1D11E) four.
#define E_ACUTE "\xC3\xA9"
// As macros these join neighbouring literals, and the literal's end stops the hex escape from
// swallowing a following "b".
#define EURO "\xE2\x82\xAC"
#define CLEF "\xF0\x9D\x84\x9E"

TEST(CTextField, EditsByWholeCharactersAndKeepsItsPromises)
{
    const EditCase cases[] = {
        {"insert at the caret", "ab|cd", 64, [](CTextField& f) { EXPECT_TRUE(f.Insert("X" E_ACUTE)); },
         "abX" E_ACUTE "|cd"},
        {"backspace takes a whole four-byte character", "a" CLEF "|b", 64, [](CTextField& f) { f.Backspace(); },
         "a|b"},
        {"backspace twice over two and three bytes", E_ACUTE EURO "|", 64,
         [](CTextField& f) {
             f.Backspace();
             f.Backspace();
         },
         "|"},
        {"backspace at the start does nothing", "|ab", 64, [](CTextField& f) { f.Backspace(); }, "|ab"},
        {"delete takes the character after", "a|" EURO "b", 64, [](CTextField& f) { f.Delete(); }, "a|b"},
        {"delete at the end does nothing", "ab|", 64, [](CTextField& f) { f.Delete(); }, "ab|"},
        {"left and right step over whole characters", "|" CLEF E_ACUTE "x", 64,
         [](CTextField& f) {
             // The caret goes 0, 4, 6, 7, stays at 7, then Left returns it to 6.
             f.Right();
             f.Right();
             f.Right();
             f.Right();  // stays at the end
             f.Left();
         },
         CLEF E_ACUTE "|x"},
        {"left at the start stays", "|" E_ACUTE, 64, [](CTextField& f) { f.Left(); }, "|" E_ACUTE},
        {"home and end", "a|b", 64,
         [](CTextField& f) {
             f.Home();
             f.Insert("<");
             // Without this the caret would still follow "<", giving "<>|ab".
             f.End();
             f.Insert(">");
         },
         "<ab>|"},
        {"malformed bytes and controls are skipped, the rest goes in", "|", 64,
         [](CTextField& f) { EXPECT_FALSE(f.Insert("a\xFF" "b\nc\x7F" "d\xC2\x85" "e\xE2\x82" "f\xC3")); },
         "abcdef|"},
        {"insertion stops at the first character that does not fit", "ab|", 5,
         [](CTextField& f) { EXPECT_FALSE(f.Insert("c" EURO "d")); }, "abc|"},
        {"exactly full", "|", 5, [](CTextField& f) { EXPECT_TRUE(f.Insert("a" CLEF)); }, "a" CLEF "|"},
        {"full: nothing goes in", "ab|", 2, [](CTextField& f) { EXPECT_FALSE(f.Insert("c")); }, "ab|"},
        {"clear", "a|b", 64, [](CTextField& f) { f.Clear(); }, "|"},
    };
    for (const EditCase& c : cases) {
        // Names the case in failures raised inside its lambda too.
        SCOPED_TRACE(c.label);
        CTextField f = FieldOf(c.start, c.maxBytes);
        c.edit(f);
        EXPECT_EQ(Show(f), c.expected);
        EXPECT_LE(f.text.size(), f.maxBytes);
        EXPECT_EQ(f.BeforeCaret(), f.text.substr(0, f.caret));
    }
}

}  // namespace
