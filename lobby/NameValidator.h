#pragma once
// The character filter of the name fields: ASCII letters, digits, space, '_' and '-', and no more
// than MaxLength characters in all.
#include <string>

struct NameValidator {
    static constexpr int MaxLength = 20;
    // The character to accept, or the null character to refuse it. `text` is the field's text
    // before the character (UTF-8), `position` the caret, moved on by one when accepted.
    static char32_t Validate(const std::string& text, int& position, char32_t character);
    static char32_t Validate(const std::string& text, char32_t character) {
        int position = 0;
        return Validate(text, position, character);
    }
};
