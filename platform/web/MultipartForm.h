#pragma once
// The fields of a multipart/form-data body: text fields and files with a name and content type.
#include <cstdint>
#include <string>
#include <vector>

namespace web {

class MultipartForm {
public:
    struct Field {
        std::string name;
        std::vector<std::uint8_t> data;
        std::string fileName;     // empty for a plain text field
        std::string contentType;  // empty for a plain text field
    };

    void AddField(const std::string& name, const std::string& value);
    void AddBinaryData(const std::string& name, std::vector<std::uint8_t> data, const std::string& fileName,
                       const std::string& contentType = "application/octet-stream");
    const std::vector<Field>& fields() const { return fields_; }

private:
    std::vector<Field> fields_;
};

}  // namespace web
