#include "lobby/NameValidator.h"

namespace {

int CodePoints(const std::string& text) {
    int n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

bool Allowed(char32_t c) {
    return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9') || c == U' ' ||
           c == U'_' || c == U'-';
}

}  // namespace

char32_t NameValidator::Validate(const std::string& text, int& position, char32_t character) {
    // Refused once the text is full, so a name never gets past MaxLength.
    if (!Allowed(character) || CodePoints(text) >= MaxLength) return U'\0';
    ++position;
    return character;
}
