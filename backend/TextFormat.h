#pragma once
// Fills the numbered places "{0}", "{1}"... of a translated text. A place without an argument
// becomes empty rather than an error, so a text that asks for more than a caller has (the ban
// notice without a reason) still reads; "{{" and "}}" stand for single braces.
#include <string>
#include <vector>

class TextFormat {
public:
    static std::string Format(const std::string& pattern, const std::vector<std::string>& args);
};
