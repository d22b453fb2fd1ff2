#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace web {

struct MailAttachment {
    std::string name;
    std::string contentType;  // "text/plain", "image/jpeg"...
    std::vector<std::uint8_t> bytes;
};

// One plain-text mail, with files attached.
struct MailMessage {
    std::string from;
    std::string to;
    std::string subject;
    std::string body;
    std::vector<MailAttachment> attachments;
};

}  // namespace web
