/*
 * Builds the first-name pop-up and runs it. Start settles the language, OnEnable offers a
 * generated name and subscribes to the gateway, and ChangeName checks the length before sending
 * the name. The gateway's callbacks then hide the form or show a message. Build returns the panel
 * inactive, so its owner has to activate it.
 */
#include "lobby/NamePanel.h"

#include "backend/PlayFabGateway.h"
#include "backend/TextFormat.h"
#include "core/constants/Keys.h"
#include "core/presentation/Localization.h"
#include "core/presentation/TranslateKey.h"
#include "core/util/Utils.h"
#include "economy/ScreenKit.h"
#include "lobby/NameValidator.h"
#include "platform/engine/App.h"
#include "platform/engine/GameObject.h"

namespace {

// Removes spaces at both ends, but not tabs or other blanks. For two spaces, "Sara" and a space, b
// is 2 and e is 5, so 4 characters are kept. Text made only of spaces gives an empty string.
std::string Trim(const std::string& s) {
    const auto b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(' ');
    return s.substr(b, e - b + 1);
}

}  // namespace

Localization& NamePanel::Words() const { return Translator ? *Translator : Localization::Default(); }

NamePanel* NamePanel::Build(engine::GameObject* parent) {
    using namespace ScreenKit;
    engine::GameObject* root = Rect("NamePanel", parent, {0.5f, 0.5f}, {0, 0}, {0, 0});
    // The root is made with no size of its own and stretches over its parent instead.
    if (auto* rt = root->GetComponent<ui::RectTransform>()) rt->stretch = true;
    Dim(root, "NameDim");
    auto* panel = root->AddComponent<NamePanel>();

    engine::GameObject* content = TableScene::Panel(root, "NameUpdateContent", {0.5f, 0.5f}, {0, 0}, {620, 320}, Style());
    panel->NameUpdateContent = content;
    panel->NameDescription = ScreenKit::Words(content, "NameDescription", {0.5f, 1}, {0, -50}, {560, 50}, "ChooseYourName", 28, true);
    auto* field = Rect("UserName", content, {0.5f, 0.5f}, {0, 10}, {460, 60})->AddComponent<ui::InputField>();
    field->onValidateInput = [](const std::string& text, int position, char32_t c) {
        return NameValidator::Validate(text, position, c);
    };
    panel->UserName = field;
    engine::Ref<NamePanel> self(panel);
    WordButton(content, "ChangeNameButton", {0.5f, 0}, {0, 60}, {240, 60}, "Confirm", [self] {
        if (self) self->ChangeName();
    });

    engine::GameObject* languages = TableScene::Panel(root, "LanguagePanel", {0.5f, 0.5f}, {0, 0}, {620, 220}, Style());
    WordButton(languages, "EnglishButton", {0.5f, 0.5f}, {-140, 0}, {240, 60}, "English", [self] {
        // The numbers are the language values UpdateLanguage takes: 1 for English and 2 for Farsi.
        if (self) self->ChangeLanguage(1);
    });
    WordButton(languages, "FarsiButton", {0.5f, 0.5f}, {140, 0}, {240, 60}, "فارسی", [self] {
        if (self) self->ChangeLanguage(2);
    });
    // Start shows it only when no valid language is stored.
    languages->SetActive(false);
    panel->LanguagePanel = languages;
    panel->ErrorDialog = Notice(root, "NameErrorDialog");
    root->SetActive(false);
    return panel;
}

void NamePanel::Start() {
    if (!Utils::HaveValidLanguage()) {
        if (LanguagePanel) LanguagePanel->SetActive(true);
        // The description is left alone here, since ChangeLanguage writes it once a language is
        // picked.
        return;
    }
    Words().UpdateLanguage(gameObject()->app().prefs().GetInt(Keys::Language));
    if (NameDescription) NameDescription->text = Words().Translate("ChooseYourName");
}

void NamePanel::OnEnable() {
    // A gateway assigned beforehand is kept; the shared one is only the fallback.
    if (!PlayFabOpr) PlayFabOpr = PlayFabGateway::Get();
    // Runs at each activation, so text typed earlier is replaced by a new suggestion.
    if (UserName) UserName->SetText(Utils::GetRandomName(10000));
    if (!PlayFabOpr) return;
    subscribed_ = PlayFabOpr;
    PlayFabOpr->NameUpdateCallBack.Add([this](const std::string& name) { OnNameChangeSuccess(name); }, this);
    PlayFabOpr->ShowMessage.Add([this](const std::string& m, bool ok) { ShowMessage(m, ok); }, this);
}

void NamePanel::OnDisable() {
    if (PlayFabGateway* gw = subscribed_.get()) {
        gw->NameUpdateCallBack.RemoveOwner(this);
        gw->ShowMessage.RemoveOwner(this);
    }
    subscribed_.reset();
}

void NamePanel::ChangeName() {
    // Trimming comes before the length test so that padding does not count: "Sara" followed by
    // three spaces is 4 long and is refused against the minimum of 6.
    const std::string name = UserName ? Trim(UserName->text()) : std::string();
    if (static_cast<int>(name.size()) >= MinimumLength) {
        // The form stays open after sending; it is hidden only when NameUpdateCallBack reports the
        // new name.
        if (PlayFabOpr) PlayFabOpr->UpdateNameInGame(name, true);
        return;
    }
    ShowMessage(TextFormat::Format(Words().Translate(TranslateKey::ErrorMinimumNameLength),
                                   {std::to_string(MinimumLength)}),
                false);
}

void NamePanel::ChangeLanguage(int language) {
    // The language has to change first, or the description below would be translated into the old
    // one.
    Words().UpdateLanguage(language);
    if (LanguagePanel) LanguagePanel->SetActive(false);
    if (NameDescription) NameDescription->text = Words().Translate("ChooseYourName");
}

// The success flag is ignored, so good and bad news from the gateway appear in the same dialog.
void NamePanel::ShowMessage(const std::string& Message, bool /*success*/) {
    if (ErrorDialog) ErrorDialog->Show("", Message);
}

void NamePanel::OnNameChangeSuccess(const std::string& /*name*/) {
    // Only the form is hidden. The dialog hangs on the root, so a message that comes with the
    // success can still be shown.
    if (NameUpdateContent) NameUpdateContent->SetActive(false);
}
