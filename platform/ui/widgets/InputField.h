#pragma once
// A one-line text entry. Typed text goes through the content type's rule, then the validator, then
// the character limit (counted in code points); text set by code only through the limit.
// onValueChanged is raised with the new text after each change, onEndEdit when editing ends.
#include <functional>
#include <string>

#include "platform/engine/Event.h"
#include "platform/ui/widgets/Selectable.h"

namespace ui {

enum class ContentType {
    Standard,
    IntegerNumber,  // digits, a leading '-'
    DecimalNumber,  // digits, one '.', a leading '-'
    Alphanumeric,   // ASCII letters and digits
    EmailAddress,   // no spaces
    Password,       // anything, shown masked
    Pin,            // digits, shown masked
};

class InputField : public engine::Cloneable<InputField, Selectable> {
public:
    // Returns the character to insert (may differ from added), or 0 to refuse it.
    using Validator = std::function<char32_t(const std::string& text, int charIndex, char32_t added)>;

    std::string placeholder;
    int characterLimit = 0;  // 0: no limit
    ContentType contentType = ContentType::Standard;
    bool readOnly = false;
    char32_t asteriskChar = U'*';
    Validator onValidateInput;
    engine::Event<const std::string&> onValueChanged;
    engine::Event<const std::string&> onEndEdit;
    engine::Event<const std::string&> onSubmit;

    const std::string& text() const { return text_; }
    // Set by code: cut to the character limit; raises onValueChanged when the text changes.
    void SetText(std::string t);
    void SetTextWithoutNotify(std::string t);
    bool isPassword() const { return contentType == ContentType::Password || contentType == ContentType::Pin; }
    // The text as shown: masked for passwords, the placeholder's job when empty is the renderer's.
    std::string displayText() const;

    // ---- what the renderer (and tests) call for a player's input ----
    bool isFocused() const { return focused_; }
    void ActivateInputField();
    // Types at the end of the text; returns the number of characters accepted.
    int Type(const std::string& utf8);
    void Backspace();
    // Ends editing: raises onEndEdit with the text (and onSubmit when submit).
    void DeactivateInputField(bool submit = false);

private:
    bool Accepts(const std::u32string& cur, char32_t c) const;
    std::string text_;
    bool focused_ = false;
};

}  // namespace ui
