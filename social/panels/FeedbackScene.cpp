/*
 * Builds the feedback forms and the picture review in code and wires them together. BuildForm
 * turns a FormLayout into a holder with a FeedbackForm and a CustomFeedback, finds its inputs by
 * name in kFields, and joins the two through button callbacks and form events. Build makes the
 * five forms and the review, then puts the message dialogs above them. Install runs Build first,
 * since the openers and the profile card's report action capture the panels it returns. The
 * callbacks hold engine::Ref handles and test them, so a call after a panel is destroyed does
 * nothing.
 */
#include "social/panels/FeedbackScene.h"

#include "core/presentation/Localization.h"
#include "economy/ProfilePanelOperations.h"
#include "platform/ui/kit/NotificationDialog.h"
#include "platform/ui/widgets/Button.h"
#include "platform/ui/widgets/Image.h"
#include "platform/ui/widgets/InputField.h"
#include "platform/ui/widgets/ScrollList.h"
#include "platform/ui/widgets/Text.h"
#include "social/panels/AdminOperations.h"
#include "social/panels/CustomFeedback.h"
#include "social/panels/FeedbackForm.h"
#include "social/panels/PanelBuilder.h"
#include "social/panels/PanelSupport.h"
#include "social/panels/ProfilePictureJudge.h"
#include "social/panels/ReporterInfoCollector.h"

namespace {

using B = PanelBuilder;
using engine::GameObject;
using engine::Vec2;

constexpr Vec2 kMiddle{0.5f, 0.5f};
constexpr Vec2 kTop{0.5f, 1};
constexpr Vec2 kBottom{0.5f, 0};
constexpr Vec2 kTopLeft{0, 1};
constexpr Vec2 kTopRight{1, 1};

// The issue tracker's board: id and name of each category.
const std::vector<FeedbackForm::Category> kBoard = {
    {"1", "Bug"}, {"2", "Coin"}, {"3", "Recovery"}, {"4", "ReportPlayer"}, {"5", "ReportChat"}};

// One row per input a form can have. slot names the CustomFeedback member that receives the input,
// so BuildForm fills the right one without a branch for each name; lastFourOnly is handed on to
// the form's Input entry.
struct FieldSpec {
    const char* name;
    const char* label;  // phrase
    const char* reportLabel;
    ui::ContentType type;
    int limit;
    engine::Ref<ui::InputField> CustomFeedback::*slot;
    bool lastFourOnly;
};
const FieldSpec kFields[] = {
    {"Name", "FeedbackAccountName", "Name", ui::ContentType::Standard, 30, &CustomFeedback::Name, false},
    {"LevelShelem", "FeedbackShelemLevel", "ShelemLevel", ui::ContentType::IntegerNumber, 3, &CustomFeedback::LevelShelem, false},
    {"LevelHokm", "FeedbackHokmLevel", "HokmLevel", ui::ContentType::IntegerNumber, 3, &CustomFeedback::LevelHokm, false},
    {"Device", "FeedbackDevice", "Device", ui::ContentType::Standard, 60, &CustomFeedback::Device, false},
    {"BankNumber", "FeedbackBankNumber", "BankNumber", ui::ContentType::IntegerNumber, 26, &CustomFeedback::BankNumber, true},
    {"Details", "FeedbackDetails", "Details", ui::ContentType::Standard, 1000, &CustomFeedback::Details, false},
};

ui::NotificationDialog* FindDialog(const char* name) {
    for (auto* d : GameObject::FindObjectsOfType<ui::NotificationDialog>(true))
        if (d->gameObject()->name == name) return d;
    return nullptr;
}

// The screen's own "ErrorDialog" and "MessageDialog" when the lobby has none.
ui::NotificationDialog* EnsureDialog(GameObject* parent, const char* name, const char* titlePhrase, engine::Color fill) {
    // A dialog that exists keeps its own place and look; parent, title and fill count only for a
    // new one.
    if (auto* d = FindDialog(name)) return d;
    GameObject* go = B::Panel(name, parent, kTop, {0, -120}, {560, 150}, fill);
    auto* d = go->AddComponent<ui::NotificationDialog>();
    d->titleObject = B::Phrase("Title", go, kTop, {0, -24}, {520, 34}, titlePhrase, 22, B::Ink, true);
    d->descriptionObject = B::Label("Description", go, kMiddle, {0, -10}, {520, 70}, "", 19);
    engine::Ref<ui::NotificationDialog> self(d);
    B::Button("Close", go, kTopRight, {-22, -22}, {32, 32}, "", [self] {
        if (self) self->CloseWindow();
    })->label->SetText("X");
    d->timer = 4;
    go->SetActive(false);
    return d;
}

// Makes one row of the picture list. The picture is itself a button: a click on it goes to the
// judge's Click, while Reject acts on the row directly.
GameObject* ReviewTile(GameObject* parent) {
    GameObject* row = B::Panel("ProfilePictureJudge", parent, kTop, {0, 0}, {420, 96}, B::RowFill);
    auto* judge = row->AddComponent<ProfilePictureJudge>();
    engine::Ref<ProfilePictureJudge> self(judge);
    GameObject* pic = B::Rect("Picture", row, {0, 0.5f}, {52, 0}, {80, 80});
    judge->Picture = pic->AddComponent<ui::Image>("Picture/Loading");
    pic->AddComponent<ui::Button>()->onClick.Add([self] {
        if (self) self->Click();
    });
    judge->NameText = B::Label("Name", row, {0, 0.5f}, {195, 0}, {170, 30}, "", 17, B::Ink, true);
    B::Button("Reject", row, {1, 0.5f}, {-70, 0}, {120, 40}, "PictureReject", [self] {
        if (self) self->RejectProfilePicture();
    });
    return row;
}

}  // namespace

CustomFeedback* FeedbackScene::BuildForm(GameObject* parent, const FormLayout& layout, const FeedbackSceneOptions& options) {
    // The holder stays active so the form can be found by its name; the body shows while open.
    const Vec2 size{620, 190 + 82.0f * static_cast<float>(layout.fields.size())};
    // Holder and body share one size: 190 plus 82 for each field, so 272 with one field and 600
    // with the five of the recovery form.
    GameObject* holder = B::Rect(layout.object, parent, kMiddle, {0, 0}, size);
    auto* form = holder->AddComponent<FeedbackForm>();
    auto* custom = holder->AddComponent<CustomFeedback>();
    holder->AddComponent<ReporterInfoCollector>();
    GameObject* body = B::Panel("Body", holder, kMiddle, {0, 0}, size);
    body->SetActive(false);
    form->Body = engine::Ref<GameObject>(body);
    // SetCategory falls back to the first entry, so Bug takes a report whose category name isn't
    // on the board.
    form->Categories = kBoard;
    custom->MyFeedbackForm = engine::Ref<FeedbackForm>(form);
    custom->Category = layout.category;
    custom->PostFeedBackMessage = layout.sentMessage;
    custom->MinimumDetailLength = layout.minimumDetailLength;
    custom->Translator = options.translator;

    engine::Ref<CustomFeedback> self(custom);
    engine::Ref<FeedbackForm> formRef(form);
    B::Phrase("Title", body, kTop, {0, -32}, {520, 36}, layout.title, 24, B::Accent, true);
    // Labels start where the language's lines start.
    const bool rtl = PanelSupport::Words(options.translator).CurrentLanguage == Language::Farsi;
    // y is the height of the next label; its input lies 34 lower, and each field moves y down by
    // 82. Two fields put the labels at -84 and -166 and the inputs at -118 and -200.
    float y = -84;
    // The layout sets the order on screen and in the report, whatever the order of kFields. A name
    // that isn't in the table adds no input and takes no room.
    for (const char* wanted : layout.fields) {
        for (const FieldSpec& f : kFields) {
            if (std::string(wanted) != f.name) continue;
            ui::Text* label = B::Phrase(std::string(f.name) + "Label", body, kTop, {0, y}, {540, 26}, f.label, 17, B::Dim);
            label->alignment = rtl ? ui::TextAlignment::Right : ui::TextAlignment::Left;
            ui::InputField* in = B::Input(f.name, body, kTop, {0, y - 34}, {540, 42}, "");
            in->contentType = f.type;
            in->characterLimit = f.limit;
            (custom->*f.slot) = engine::Ref<ui::InputField>(in);
            // The input is held twice: in the CustomFeedback slot, and here for the report and for
            // the clearing in Close. A field the layout leaves out keeps an empty slot.
            form->Inputs.push_back({f.reportLabel, engine::Ref<ui::InputField>(in), f.lastFourOnly});
            y -= 82;
        }
    }
    // Both at the bottom, clear of the notices that drop in over the form's top.
    B::Button("Send", body, kBottom, {-115, 40}, {200, 48}, "Send", [self] {
        if (self) self->Submit();
    });
    B::Button("Close", body, kBottom, {115, 40}, {200, 48}, "Close", [formRef] {
        if (formRef) formRef->Close();
    });
    // SendForm raises this right after it has emptied CurrentReport, so OnSubmitForm writes into
    // the new report, ahead of the field components and the inputs.
    form->OnFormSubmitted.Add([self] {
        if (self) self->OnSubmitForm();
    }, custom);
    form->OnSubmissionSucceeded.Add([self] {
        if (self) self->OnSubmissionSucceeded();
    }, custom);
    form->OnSubmissionFailed.Add([self] {
        if (self) self->OnSubmissionFailed();
    }, custom);
    // Runs for the Close button and also after a successful send, where OnSubmissionSucceeded has
    // come first.
    form->OnFormClosed.Add([self] {
        if (self) self->OnClosedForm();
    }, custom);
    return custom;
}

// Builds the review screen hidden, with the picture list on the left and the detail view on the
// right, and fills in the AdminOperations fields as their widgets are made.
AdminOperations* FeedbackScene::BuildReview(GameObject* parent, const FeedbackSceneOptions&) {
    GameObject* go = B::Panel("PictureReview", parent, kMiddle, {0, 0}, {1040, 660});
    go->SetActive(false);
    auto* a = go->AddComponent<AdminOperations>();
    engine::Ref<AdminOperations> self(a);
    // Turns a member function into a button callback. The Ref and the function pointer are copied
    // into the inner lambda, so the callback can outlive this function.
    auto act = [self](void (AdminOperations::*fn)()) {
        return [self, fn] {
            if (self) (self.get()->*fn)();
        };
    };
    B::Phrase("Title", go, kTopLeft, {230, -34}, {420, 36}, "PictureReviewTitle", 24, B::Accent, true);
    a->Count = B::Label("Count", go, kTopLeft, {500, -34}, {100, 30}, "", 20, B::Ink, true);
    GameObject* ready = B::Rect("Ready", go, kTopRight, {-150, -34}, {170, 30});
    B::Picture("Dot", ready, {0, 0.5f}, {10, 0}, {16, 16}, "", {0.3f, 0.85f, 0.4f, 1});
    B::Phrase("Text", ready, kMiddle, {12, 0}, {140, 30}, "PictureReviewReady", 16, B::Dim);
    a->Ready = engine::Ref<GameObject>(ready);
    B::Button("Close", go, kTopRight, {-30, -34}, {38, 38}, "", [go = engine::Ref<GameObject>(go)] {
        if (go) go->SetActive(false);
    })->label->SetText("X");

    B::Button("Load", go, kTopLeft, {100, -90}, {170, 44}, "PictureReviewLoad", act(&AdminOperations::GetAllProfilePictures));
    B::Button("AcceptAll", go, kTopLeft, {290, -90}, {190, 44}, "PictureReviewAcceptAll", act(&AdminOperations::AcceptAllPictures));
    B::Button("Exit", go, kTopRight, {-90, -90}, {150, 44}, "Exit", act(&AdminOperations::OnExitClicked));

    // The 96 equals the height of the ReviewTile panel; a change to one needs the other.
    ui::ScrollList* list = B::List("Pictures", go, kTopLeft, {245, -385}, {440, 520}, 96, 6);
    a->PictureParent = engine::Ref<GameObject>(list->gameObject());
    a->ProfilePicturePreFab = [](GameObject* p) { return ReviewTile(p); };

    GameObject* detail = B::Panel("ProfilePictureDetailView", go, kTopRight, {-280, -385}, {500, 520}, B::RowFill);
    detail->SetActive(false);
    a->ProfilePictureDetailView = engine::Ref<GameObject>(detail);
    a->CurrentImage = B::Picture("CurrentImage", detail, kTop, {0, -180}, {300, 300}, "Picture/Loading");
    a->UserName = B::Label("UserName", detail, kTop, {0, -362}, {440, 34}, "", 22, B::Ink, true);
    a->AcceptButton = B::Button("Accept", detail, kBottom, {-110, 50}, {180, 48}, "Accept", act(&AdminOperations::AcceptProfilePicutre));
    a->RejectButton = B::Button("Reject", detail, kBottom, {110, 50}, {180, 48}, "PictureReject", act(&AdminOperations::RejectProfilePicture));
    // Hidden on their own as well as through the detail view, so showing that view doesn't yet
    // offer a decision.
    a->AcceptButton->gameObject()->SetActive(false);
    a->RejectButton->gameObject()->SetActive(false);
    return a;
}

// Each braced list follows the member order of FormLayout: object, category, title, sent message,
// minimum detail length, fields. The general form passes a minimum of 10, the other four pass 0.
FeedbackPanels FeedbackScene::Build(GameObject* parent, const FeedbackSceneOptions& options) {
    FeedbackPanels p;
    p.feedback = BuildForm(parent, {"FeedbackForm", "Bug", "ReportBug", "FeedbackSent", 10, {"Details"}}, options);
    p.coin = BuildForm(parent, {"CoinFeedbackForm", "Coin", "FeedbackCoinTitle", "FeedbackSent", 0, {"BankNumber", "Details"}}, options);
    p.recovery = BuildForm(parent, {"RecoveryForm", "Recovery", "FeedbackRecoveryTitle", "FeedbackSent", 0,
                                    {"Name", "LevelShelem", "LevelHokm", "Device", "Details"}},
                           options);
    p.reportPlayer = BuildForm(parent, {"ReportPlayerForm", "ReportPlayer", "ReportPlayerTitle", "ReportSent", 0, {"Details"}}, options);
    p.reportChat = BuildForm(parent, {"ReportChat", "ReportChat", "ReportChatTitle", "ReportSent", 0, {"Details"}}, options);
    p.review = BuildReview(parent, options);
    // Messages of a send draw above the forms.
    for (auto [name, title, fill] : {std::tuple{"ErrorDialog", "NotificationTitle", engine::Color{0.45f, 0.12f, 0.12f, 0.98f}},
                                     std::tuple{"MessageDialog", "NotificationTitle", engine::Color{0.12f, 0.3f, 0.2f, 0.98f}}}) {
        ui::NotificationDialog* d = EnsureDialog(parent, name, title, fill);
        // Only a dialog directly under this parent is moved; one that belongs to another object
        // keeps its place. The forms are already built, so the last sibling lies above them; when
        // both dialogs are moved, MessageDialog ends up last.
        if (d->gameObject()->parent() == parent) d->gameObject()->transform().SetAsLastSibling();
    }
    return p;
}

FeedbackPanels FeedbackScene::Install(GameObject* parent, const RegisterOpener& registerOpener, const FeedbackSceneOptions& options) {
    FeedbackPanels p = Build(parent, options);
    auto opener = [](CustomFeedback* form) {
        return [f = engine::Ref<CustomFeedback>(form)] {
            if (f) f->ShowForm();
        };
    };
    // An empty registerOpener skips the openers, but the profile card below is still wired.
    if (registerOpener) {
        registerOpener("Feedback", opener(p.feedback));
        registerOpener("CoinFeedback", opener(p.coin));
        registerOpener("RecoveryFeedback", opener(p.recovery));
        registerOpener("PictureReview", [r = engine::Ref<AdminOperations>(p.review)] {
            if (!r) return;
            // The screen is made active first, then the pictures are requested, anew on each
            // opening.
            r->gameObject()->SetActive(true);
            r->GetAllProfilePictures();
        });
    }
    // Replaces any report action the card had. Without a card the player report is still built,
    // but nothing here opens it.
    if (auto* card = GameObject::FindObjectOfType<economy::ProfilePanelOperations>(true)) {
        card->actions.ReportPlayer = [f = engine::Ref<CustomFeedback>(p.reportPlayer)](const std::string& id, const std::string& name) {
            if (!f) return;
            // The player is set before the form shows, so ShowForm can already use the id and
            // name.
            f->SetInappropriatePlayer(id, name);
            f->ShowForm();
        };
    }
    return p;
}
