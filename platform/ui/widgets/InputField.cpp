/*
 * Edits text held as UTF-8, decoding it to code points so that the limit and Backspace never split
 * a multi-byte sequence. Type filters each typed code point through Accepts and the optional
 * validator, while SetText applies only the limit. Typing and activation set the focus flag;
 * DeactivateInputField clears it and raises the closing events.
 */
#include "platform/ui/widgets/InputField.h"

#include "platform/engine/Log.h"
#include "platform/ui/widgets/RtlText.h"

namespace ui {

namespace {
bool IsDigit(char32_t c) { return c >= '0' && c <= '9'; }
}  // namespace

void InputField::SetTextWithoutNotify(std::string t) {
    if (characterLimit > 0) {
        auto cps = Utf8::Decode(t);
        if (static_cast<int>(cps.size()) > characterLimit) {
            // A limit of 3 counts code points, so three two-byte letters are kept as six bytes.
            cps.resize(characterLimit);
            t = Utf8::Encode(cps);
        }
    }
    text_ = std::move(t);
}

void InputField::SetText(std::string t) {
    // Compared after the cut, so a longer text that shortens to the present one raises no event.
    std::string before = text_;
    SetTextWithoutNotify(std::move(t));
    if (text_ != before) onValueChanged.Raise(text_);
}

std::string InputField::displayText() const {
    if (!isPassword()) return text_;
    return Utf8::Encode(std::u32string(Utf8::Length(text_), asteriskChar));
}

void InputField::ActivateInputField() {
    if (IsInteractable() && !readOnly) focused_ = true;
}

// cur is the text so far: '-' passes only as its first character, and a second '.' is refused.
bool InputField::Accepts(const std::u32string& cur, char32_t c) const {
    if (c < 0x20 || c == 0x7F || c == 0xFFFD) return false;  // control characters, broken bytes
    switch (contentType) {
        case ContentType::IntegerNumber:
            return IsDigit(c) || (c == '-' && cur.empty());
        case ContentType::DecimalNumber:
            return IsDigit(c) || (c == '-' && cur.empty()) || (c == '.' && cur.find(U'.') == std::u32string::npos);
        case ContentType::Pin:
            return IsDigit(c);
        case ContentType::Alphanumeric:
            return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        case ContentType::EmailAddress:
            return c != ' ';
        default:
            return true;
    }
}

int InputField::Type(const std::string& utf8) {
    if (!IsInteractable() || readOnly) return 0;
    focused_ = true;
    // The validator sees the characters accepted earlier in this call, while text_ changes only
    // once the loop is done.
    auto cur = Utf8::Decode(text_);
    int accepted = 0;
    for (char32_t c : Utf8::Decode(utf8)) {
        if (characterLimit > 0 && static_cast<int>(cur.size()) >= characterLimit) break;
        if (!Accepts(cur, c)) continue;
        if (onValidateInput) {
            char32_t out = 0;
            try {
                out = onValidateInput(Utf8::Encode(cur), static_cast<int>(cur.size()), c);
            } catch (const std::exception& e) {
                engine::Debug::LogException(e);
                // A throwing validator refuses just this character; the loop goes on with the
                // next.
                out = 0;
            }
            if (out == 0) continue;
            c = out;
        }
        cur.push_back(c);
        ++accepted;
    }
    if (accepted > 0) {
        text_ = Utf8::Encode(cur);
        onValueChanged.Raise(text_);
    }
    return accepted;
}

void InputField::Backspace() {
    if (!IsInteractable() || readOnly || text_.empty()) return;
    auto cur = Utf8::Decode(text_);
    cur.pop_back();
    text_ = Utf8::Encode(cur);
    onValueChanged.Raise(text_);
}

void InputField::DeactivateInputField(bool submit) {
    if (!focused_) return;
    focused_ = false;
    // Copied so that onSubmit gets the same text even if an onEndEdit handler changes the field.
    std::string t = text_;
    onEndEdit.Raise(t);
    if (submit) onSubmit.Raise(t);
}

}  // namespace ui
