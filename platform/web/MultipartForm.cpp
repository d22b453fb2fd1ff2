/*
 * Collects form fields in the order they are added. A text value is stored as bytes with empty
 * file name and content type, and a repeated name adds another field.
 */
#include "platform/web/MultipartForm.h"

namespace web {

void MultipartForm::AddField(const std::string& name, const std::string& value) {
    fields_.push_back({name, std::vector<std::uint8_t>(value.begin(), value.end()), {}, {}});
}

void MultipartForm::AddBinaryData(const std::string& name, std::vector<std::uint8_t> data,
                                  const std::string& fileName, const std::string& contentType) {
    fields_.push_back({name, std::move(data), fileName, contentType});
}

}  // namespace web
