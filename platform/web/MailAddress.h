#pragma once
#include <string_view>

namespace web {

// A bare mail address, local-part@domain: a dot-atom or quoted local part and a dot-atom or
// [literal] domain. Display names, angle brackets, comments and surrounding blanks are not bare.
struct MailAddress {
    static bool IsBare(std::string_view text);
};

}  // namespace web
