/*
 * Puts together the settings page and the picture panel as siblings under one hidden root, and
 * wires their buttons to Settings, SettingOperations and Avatar, which do the work. Build makes
 * the root first, then the page with its two halves and prompts, then the picture panel; the
 * helpers store the widgets they make in the component that will drive them. Button handlers hold
 * Refs and test them at the press. Ways out to the lobby's screens go through one closure,
 * leaveFor, which hides the root before the other screen opens. The returned Page carries the
 * closure that shows the page again.
 */
#include "economy/SettingsScreen.h"

#include <memory>

#include "core/presentation/LocalizationKey.h"
#include "economy/Avatar.h"
#include "economy/ScreenKit.h"
#include "economy/SettingOperations.h"
#include "economy/Settings.h"
#include "platform/ui/UI.h"

namespace {
using namespace ScreenKit;
using engine::GameObject;
using engine::Ref;
using engine::Vec2;

// The positions in both halves are worked out by hand against this size: the right half is centred
// 250 in from the right edge, a quarter of 1000. Apart from the box itself only the divider's
// height follows the constant, so a new width means moving those numbers too.
constexpr Vec2 kPage{1000, 620};
// The page hides what lies below it entirely.
const TableScene::PanelStyle kOpaque{.fill = {0.09f, 0.13f, 0.24f, 1}, .ink = {0.93f, 0.95f, 1, 1}, .title = {1, 0.85f, 0.35f, 1}};
// Light fill with dark ink, the reverse of kOpaque, so that a place to type stands out from a dark
// panel.
const engine::Color kInputFill{1, 1, 1, 0.95f};
const engine::Color kInputInk{0.08f, 0.1f, 0.18f, 1};

// The rect is made with no size of its own and then told to stretch, so it takes its extent from
// the parent. Full-area layers (root, page, overlays) are made this way.
GameObject* Stretched(const std::string& name, GameObject* parent) {
    GameObject* go = Rect(name, parent, {0.5f, 0.5f}, {0, 0}, {0, 0});
    go->GetComponent<ui::RectTransform>()->stretch = true;
    return go;
}

ui::InputField* Entry(GameObject* parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size) {
    GameObject* go = Rect(name, parent, anchor, pos, size);
    go->AddComponent<ui::Image>()->color = kInputFill;
    auto* field = go->AddComponent<ui::InputField>();
    // The text is 20 narrower than the field, which leaves 10 free on each side: the 460 wide name
    // field gets 440 for its text. It takes no raycasts, so a press on the letters goes to the
    // field behind them.
    ui::AddText(Rect("Text", go, {0.5f, 0.5f}, {0, 0}, {size.x - 20, size.y}), "", 22, kInputInk)->raycastTarget = false;
    return field;
}

// A left-aligned caption of the translation asset.
ui::Text* Caption(GameObject* parent, const std::string& objectName, Vec2 anchor, Vec2 pos, Vec2 size,
                  const std::string& name, float fontSize) {
    ui::Text* t = Words(parent, objectName, anchor, pos, size, name, fontSize);
    t->alignment = ui::TextAlignment::Left;
    return t;
}

// Makes a button handler that does nothing once its target is gone. Target and action are copied
// into the closure, so it may outlive the builder that made it. T is deduced from Ref<T>, so a
// caller has to pass a Ref; a raw pointer does not compile.
template <class T, class Fn>
std::function<void()> Call(Ref<T> target, Fn fn) {
    return [target, fn] {
        if (target) fn(*target);
    };
}

// The name panel: the new name and its buttons, over the page.
void BuildNamePanel(GameObject* root, Settings* page, const ui::InputField::Validator& validator) {
    Ref<Settings> s(page);
    GameObject* panel = Stretched("NamePanel", root);
    Dim(panel, "Dim");
    GameObject* box = TableScene::Panel(panel, "Box", {0.5f, 0.5f}, {0, 0}, {600, 280}, BoxStyle());
    Words(box, "Title", {0.5f, 1}, {0, -36}, {560, 44}, "NewName", 26, true);
    auto* input = Entry(box, "UserNameInput", {0.5f, 0.5f}, {0, 20}, {460, 56});
    input->characterLimit = 20;
    // An empty validator leaves the choice of characters free; the limit of 20 is set either way.
    input->onValidateInput = validator;
    // Submitting from the field and pressing Save both end in OnNameSubmitted, so a check on the
    // new name belongs there and not in one of these handlers.
    input->onSubmit.Add([s](const std::string&) {
        if (s) s->OnNameSubmitted();
    });
    page->UserNameInput = input;
    WordButton(box, "SubmitNameButton", {0.5f, 0}, {-120, 50}, {200, 54}, "Save", Call(s, [](Settings& p) { p.OnNameSubmitted(); }));
    Ref<GameObject> p(panel);
    // Cancel only hides the panel. What was typed stays in the field until other code replaces it.
    WordButton(box, "CancelNameButton", {0.5f, 0}, {120, 50}, {200, 54}, "Cancel", [p] {
        if (p) p->SetActive(false);
    });
    // The panel carries its own inactive flag, so showing the page does not bring it up as well.
    panel->SetActive(false);
    page->NamePanel = panel;
}

// The prompt that leads to the coin store.
GameObject* BuildCoinPrompt(GameObject* root, const std::string& name, const std::function<void()>& toStore) {
    // Made once under the page and once under the picture panel: a prompt belonging to one of them
    // could not appear while that one is inactive.
    GameObject* prompt = Stretched(name, root);
    Dim(prompt, "Dim");
    GameObject* box = TableScene::Panel(prompt, "Box", {0.5f, 0.5f}, {0, 0}, {600, 230}, BoxStyle());
    Words(box, "Text", {0.5f, 1}, {0, -70}, {560, 100}, "ErrorEnoughCoin", 22);
    Ref<GameObject> p(prompt);
    WordButton(box, "StoreButton", {0.5f, 0}, {-120, 44}, {200, 54}, "LobbyStore", [p, toStore] {
        // The prompt closes itself before leaving. Opening the page again resets the page and the
        // picture panel but not this prompt, which would otherwise still be standing there on
        // return.
        if (p) p->SetActive(false);
        if (toStore) toStore();
    });
    WordButton(box, "CloseButton", {0.5f, 0}, {120, 44}, {200, 54}, "Close", [p] {
        if (p) p->SetActive(false);
    });
    prompt->SetActive(false);
    return prompt;
}

// The left half: who the player is.
void BuildProfileSide(GameObject* box, Settings* page) {
    Ref<Settings> s(page);
    page->ProfileImage = Picture(box, "ProfileImage", {0, 1}, {120, -150}, {150, 150}, "Picture/Default");
    WordButton(box, "EditImageButton", {0, 1}, {120, -258}, {190, 48}, "ChangePicture", Call(s, [](Settings& p) { p.OnEditImageClick(); }));

    // Positions name a widget's centre, so its left edge is x minus half the width: the name at
    // 370 - 150 and its button at 330 - 110 both start at 220. Changing a width without moving x
    // breaks that alignment.
    ui::Text* name = Label(box, "UserName", {0, 1}, {370, -110}, {300, 44}, "", 30, Style().title, true);
    name->alignment = ui::TextAlignment::Left;
    page->UserName = name;
    WordButton(box, "EditNameButton", {0, 1}, {330, -166}, {220, 48}, "ChangeName", Call(s, [](Settings& p) { p.OnEditName(); }));
    // The price caption sits in an object of its own, so that NameChangeCosts can be shown or
    // hidden without touching the button above it.
    GameObject* costs = Rect("NameChangeCosts", box, {0, 1}, {330, -212}, {220, 32});
    Words(costs, "Text", {0.5f, 0.5f}, {0, 0}, {220, 32}, "NameCost", 18);
    page->NameChangeCosts = costs;
    ui::Text* days = Label(box, "NameChangeDays", {0, 1}, {245, -300}, {410, 30}, "", 18, Style().ink);
    days->alignment = ui::TextAlignment::Left;
    page->NameChangeDays = days;
    ui::Text* about = Label(box, "NameChangeDescription", {0, 1}, {245, -346}, {410, 56}, "", 17, Style().ink);
    about->alignment = ui::TextAlignment::TopLeft;
    page->NameChangeDescription = about;

    Caption(box, "PlayerCodeCaption", {0, 1}, {115, -410}, {150, 36}, "PlayerCode", 20);
    ui::Text* code = Label(box, "PlayerID", {0, 1}, {300, -410}, {210, 36}, "", 19, Style().title, true);
    code->alignment = ui::TextAlignment::Left;
    page->PlayerID = code;
    WordButton(box, "CopyButton", {0, 1}, {452, -410}, {76, 40}, "Copy", Call(s, [](Settings& p) { p.CopyPlayerID(); }));

    Caption(box, "MedalsCaption", {0, 1}, {115, -466}, {150, 36}, "Medals", 20);
    GameObject* medals = Rect("MedalsParent", box, {0, 1}, {210, -466}, {30, 30});
    page->MedalsParent = medals;
    // The medals to copy hang under an inactive parent: they are not drawn, yet their own active
    // flags stay on, so a copy placed under an active parent is visible without further steps.
    GameObject* templates = Rect("MedalTemplates", box, {0, 0}, {0, 0}, {0, 0});
    templates->SetActive(false);
    // The order matters: a colour's place here is also the medal's index in MedalPrefabs, with
    // gold at 0, silver at 1 and bronze at 2.
    const engine::Color colours[] = {{1, 0.82f, 0.2f, 1}, {0.78f, 0.8f, 0.84f, 1}, {0.8f, 0.5f, 0.25f, 1}};
    for (int k = 0; k < 3; ++k) {
        auto* medal = Picture(templates, "Medal" + std::to_string(k), {0.5f, 0.5f}, {0, 0}, {28, 28}, "Dot");
        medal->color = colours[k];
        page->MedalPrefabs.emplace_back(medal->gameObject());
    }

    ui::Text* version = Label(box, "VersionText", {0, 0}, {140, 40}, {240, 30}, "", 16, Style().ink);
    version->alignment = ui::TextAlignment::Left;
    page->VersionText = version;
    ui::Text* ping = Label(box, "PingText", {0, 0}, {350, 40}, {160, 30}, "", 16, Style().ink);
    ping->alignment = ui::TextAlignment::Left;
    page->PingText = ping;
}

// The right half: how the app behaves, and where the page leads.
void BuildSettingsSide(GameObject* box, Settings* page, SettingOperations* sound,
                       const std::function<void(const std::string&)>& leaveFor) {
    Ref<Settings> s(page);
    // The handlers go through this Ref, but the fields of sound are filled directly below, so the
    // pointer passed in must not be null.
    Ref<SettingOperations> so(sound);
    const float x = -250;  // centre of the right half, from the right edge
    // One line of the right half, 440 wide. The caption covers 0 to 300; a control 110 wide and
    // centred 60 in from the right covers 325 to 435. The 25 between them is all the room there is
    // for a longer caption or a wider button.
    auto row = [&](const std::string& name, float y, const std::string& caption) {
        GameObject* r = Rect(name, box, {1, 1}, {x, y}, {440, 50});
        Caption(r, "Caption", {0, 0.5f}, {150, 0}, {300, 44}, caption, 20);
        return r;
    };
    GameObject* soundRow = row("SoundRow", -100, "Sound");
    // The two buttons of a pair lie on the same spot and name the present state, not the action:
    // pressing SoundOn calls MuteSound(true). SettingOperations receives both objects, since this
    // builder does not choose which one is visible.
    sound->SoundOn = WordButton(soundRow, "SoundOn", {1, 0.5f}, {-60, 0}, {110, 44}, "SoundOn", Call(so, [](SettingOperations& o) { o.MuteSound(true); }))->gameObject();
    sound->SoundOff = WordButton(soundRow, "SoundOff", {1, 0.5f}, {-60, 0}, {110, 44}, "SoundOff", Call(so, [](SettingOperations& o) { o.MuteSound(false); }))->gameObject();
    GameObject* musicRow = row("MusicRow", -156, "Music");
    sound->MusicOn = WordButton(musicRow, "MusicOn", {1, 0.5f}, {-60, 0}, {110, 44}, "SoundOn", Call(so, [](SettingOperations& o) { o.MuteMusic(true); }))->gameObject();
    sound->MusicOff = WordButton(musicRow, "MusicOff", {1, 0.5f}, {-60, 0}, {110, 44}, "SoundOff", Call(so, [](SettingOperations& o) { o.MuteMusic(false); }))->gameObject();

    GameObject* prePlay = row("PrePlayRow", -212, "PrePlay");
    GameObject* toggleGo = Rect("PrePlayerToggle", prePlay, {1, 0.5f}, {-60, 0}, {44, 44});
    auto* toggle = toggleGo->AddComponent<ui::Toggle>();
    // Only changes are reported here; the builder gives the toggle no starting value.
    toggle->onValueChanged.Add([s](bool on) {
        if (s) s->AllowPrePlayForCard(on);
    });
    page->PrePlayerToggle = toggle;

    GameObject* language = row("LanguageRow", -268, "Language");
    // Both flags share one place, one caption key and one handler. SwitchLanguage needs no
    // argument because there are just two languages, and the other one is the one not in use.
    page->EnglishFlag = WordButton(language, "EnglishFlag", {1, 0.5f}, {-60, 0}, {110, 44}, "LanguageValue", Call(s, [](Settings& p) { p.SwitchLanguage(); }))->gameObject();
    page->FarsiFlag = WordButton(language, "FarsiFlag", {1, 0.5f}, {-60, 0}, {110, 44}, "LanguageValue", Call(s, [](Settings& p) { p.SwitchLanguage(); }))->gameObject();

    // The wrapper lets the referral entry be hidden as a whole; the buttons below keep their fixed
    // places and do not move up.
    GameObject* referral = Rect("ReferralObjects", box, {1, 1}, {x, -330}, {440, 50});
    WordButton(referral, "ReferralButton", {0.5f, 0.5f}, {0, 0}, {300, 48}, "Referral", Call(s, [](Settings& p) { p.OnReferralClick(); }));
    page->ReferralObjects = referral;
    WordButton(box, "GameRulesButton", {1, 1}, {x, -386}, {300, 48}, "GameRules", Call(s, [](Settings& p) { p.OnGameRulesClick(); }));
    // The feedback form of the recovery kind.
    page->RecoveryButton = WordButton(box, "RecoveryButton", {1, 1}, {x, -442}, {300, 48}, "AccountRecovery", [leaveFor] {
                               leaveFor("RecoveryFeedback");
                           })->gameObject();
    // The bug report, and the moderators' picture review (the service turns away anyone else).
    WordButton(box, "FeedbackButton", {1, 1}, {x - 112, -554}, {216, 48}, "ReportBug", [leaveFor] { leaveFor("Feedback"); });
    WordButton(box, "PictureReviewButton", {1, 1}, {x + 112, -554}, {216, 48}, "ReviewPictures", [leaveFor] {
        leaveFor("PictureReview");
    });
    // Made after the row at -554 but placed above it at -498: the y value decides where it stands,
    // not the order of the calls.
    auto* remove = WordButton(box, "DeleteAccountButton", {1, 1}, {x, -498}, {300, 48}, "DeleteAccount", Call(s, [](Settings& p) { p.DeleteMyAccount(); }));
    // The red marks the one button here that cannot be undone by pressing again; it is applied
    // only if the button has an Image to colour.
    if (auto* img = remove->gameObject()->GetComponent<ui::Image>()) img->color = {0.75f, 0.22f, 0.22f, 1};
}

// The picture panel, its cropper and the file chooser that stands in for a gallery.
Avatar* BuildPicturePanel(GameObject* root, GameObject* page, const std::function<void()>& toStore) {
    GameObject* panel = Stretched("ProfilePicturePanel", root);
    Dim(panel, "Dim");
    // Avatar sits on the panel it drives and not on the page, so it is enabled and disabled
    // together with the picture panel.
    auto* avatar = panel->AddComponent<Avatar>();
    Ref<Avatar> a(avatar);
    avatar->SettingPanel = page;
    GameObject* box = TableScene::Panel(panel, "Box", {0.5f, 0.5f}, {0, 0}, {720, 480}, kOpaque);
    Words(box, "Title", {0.5f, 1}, {0, -40}, {600, 44}, "ProfilePictureTitle", 28, true);
    avatar->ProfileImage = Picture(box, "ProfileImage", {0.5f, 1}, {-170, -190}, {180, 180}, "Picture/Default");
    WordButton(box, "PickImageButton", {0.5f, 1}, {150, -130}, {280, 52}, "ChoosePicture", Call(a, [](Avatar& v) { v.PickImage(); }));
    // Caption and price share one parent, so the cost can be hidden in one step. The price starts
    // empty because the amount is not known while building.
    GameObject* cost = Rect("ChangeCost", box, {0.5f, 1}, {150, -188}, {280, 40});
    Caption(cost, "Caption", {0, 0.5f}, {60, 0}, {120, 36}, "PictureCost", 20);
    ui::Text* price = Label(cost, "ChangeCostText", {0, 0.5f}, {190, 0}, {140, 36}, "", 22, Style().title, true);
    price->alignment = ui::TextAlignment::Left;
    avatar->ChangeCost = cost;
    avatar->ChangeCostText = price;
    avatar->DeleteButton = WordButton(box, "DeletePictureButton", {0.5f, 1}, {150, -246}, {280, 52}, "DeletePicture",
                                      Call(a, [](Avatar& v) { v.DeletePicture(); }))->gameObject();
    ui::Text* access = Words(box, "GalleryAccessRequired", {0.5f, 0}, {0, 175}, {640, 50}, "GalleryAccessRequired", 18);
    avatar->GalleryAccessRequired = access->gameObject();
    avatar->PhoneSettingButton = WordButton(box, "PhoneSettingButton", {0.5f, 0}, {0, 115}, {240, 52}, "PhoneSettings",
                                            Call(a, [](Avatar& v) { v.OpenStorageSettings(); }))->gameObject();
    WordButton(box, "BackButton", {0.5f, 0}, {0, 45}, {240, 52}, "Back", Call(a, [](Avatar& v) { v.ClosePanel(); }));

    // The cropper is a child of the picture panel, so hiding that panel takes the cropper off the
    // screen too.
    GameObject* crop = Stretched("CropPanel", panel);
    Dim(crop, "Dim");
    GameObject* cropBox = TableScene::Panel(crop, "Box", {0.5f, 0.5f}, {0, 0}, {520, 420}, BoxStyle());
    Words(cropBox, "Title", {0.5f, 1}, {0, -36}, {480, 40}, "CropTitle", 24, true);
    avatar->CropPreview = Picture(cropBox, "CropPreview", {0.5f, 0.5f}, {0, 20}, {200, 200});
    WordButton(cropBox, "CropConfirmButton", {0.5f, 0}, {-120, 46}, {220, 52}, "UsePicture", Call(a, [](Avatar& v) { v.OnCropConfirmed(); }));
    WordButton(cropBox, "CropCancelButton", {0.5f, 0}, {120, 46}, {200, 52}, "Cancel", Call(a, [](Avatar& v) { v.OnCropCancelled(); }));
    avatar->CropPanel = crop;

    // The file chooser: the path of a picture on this computer.
    GameObject* chooser = Stretched("PicturePathPanel", panel);
    Dim(chooser, "Dim");
    GameObject* chooserBox = TableScene::Panel(chooser, "Box", {0.5f, 0.5f}, {0, 0}, {640, 260}, BoxStyle());
    ui::Text* title = Label(chooserBox, "Title", {0.5f, 1}, {0, -34}, {600, 40}, "", 24, Style().title, true);
    Words(chooserBox, "Hint", {0.5f, 1}, {0, -72}, {600, 30}, "PicturePathHint", 18);
    auto* path = Entry(chooserBox, "PicturePath", {0.5f, 0.5f}, {0, 0}, {580, 52});
    chooser->SetActive(false);
    // The slot for the waiting callback. It is shared because Pick fills it while the two buttons
    // empty it, and their closures are copies that must all see the same slot.
    auto answer = std::make_shared<std::function<void(const std::string&)>>();
    Ref<GameObject> c(chooser);
    Ref<ui::InputField> field(path);
    auto finish = [c, answer](const std::string& picked) {
        if (c) c->SetActive(false);
        // The callback is taken out and the slot cleared before the call. A second press then
        // finds nothing to answer, and a callback that calls Pick again can store a new one
        // without having it wiped afterwards. The explicit nullptr is needed since a moved-from
        // std::function has no specified content.
        auto done = std::move(*answer);
        *answer = nullptr;
        if (done) done(picked);
    };
    WordButton(chooserBox, "OpenPictureButton", {0.5f, 0}, {-120, 40}, {200, 52}, "OpenFile", [finish, field] {
        // If the field is gone the answer is an empty path, the same as Cancel gives, so whoever
        // called Pick has to read an empty path as no choice.
        finish(field ? field->text() : std::string());
    });
    WordButton(chooserBox, "CancelPictureButton", {0.5f, 0}, {120, 40}, {200, 52}, "Cancel", [finish] { finish({}); });
    Ref<ui::Text> titleRef(title);
    // Stores the callback, puts the heading in the title, empties the path left from last time and
    // only then shows the chooser. The result comes later through done, not as a return value. The
    // second argument is not used by this chooser.
    avatar->Picker.Pick = [c, answer, titleRef, field](const std::string& heading, const std::string&,
                                                        std::function<void(const std::string&)> done) {
        *answer = std::move(done);
        if (titleRef) titleRef->text = heading;
        if (field) field->SetText("");
        if (c) c->SetActive(true);
    };

    BuildCoinPrompt(panel, "GoToCoinConfirmation", toStore);
    // The lookup depends on the name given in the call above and its result is used unchecked, so
    // the two strings have to change together.
    avatar->GoToCoinConfirmation = panel->transform().Find("GoToCoinConfirmation")->gameObject();
    avatar->ErrorDialog = Notice(panel, "ErrorDialog");
    panel->SetActive(false);
    return avatar;
}

}  // namespace

namespace SettingsScreen {

Page Build(GameObject* canvas, const Options& options) {
    Page out;
    GameObject* root = Stretched("Settings", canvas);
    // Built hidden: the page reads the player's state when it is opened, not before.
    root->SetActive(false);
    out.root = root;
    GameObject* page = Stretched("SettingPanel", root);
    Dim(page, "Dim");
    auto* settings = page->AddComponent<Settings>();
    // Translator, QuitApp and RulesSite are not set by this builder, so the page runs with the
    // defaults its header gives for them.
    settings->OpenURL = options.OpenURL;
    out.settings = settings;
    GameObject* box = TableScene::Panel(page, "Box", {0.5f, 0.5f}, {0, 0}, kPage, kOpaque);
    Words(box, "Title", {0.5f, 1}, {0, -30}, {400, 44}, "LobbySettings", 28, true);
    Ref<GameObject> rootRef(root);
    WordButton(box, "CloseButton", {1, 1}, {-70, -32}, {110, 44}, "Close", [rootRef] {
        if (rootRef) rootRef->SetActive(false);
    });
    // A line between the two halves.
    TableScene::Panel(box, "Divider", {0.5f, 0.5f}, {0, -10}, {2, kPage.y - 120}, BoxStyle());

    auto* sound = page->AddComponent<SettingOperations>();
    out.sound = sound;
    // A copy, because the closures below live on after the call while options is only borrowed;
    // the default argument is gone once the calling expression ends.
    auto open = options.OpenPanel;
    // The store, the referral entry and the feedback form are the lobby's own screens: the page
    // steps aside for them.
    std::function<void(const std::string&)> leaveFor = [open, rootRef](const std::string& name) {
        // Without an OpenPanel the page still closes and nothing takes its place.
        if (rootRef) rootRef->SetActive(false);
        if (open) open(name);
    };
    BuildProfileSide(box, settings);
    BuildSettingsSide(box, settings, sound, leaveFor);

    // Settings receives the way out as a callback, so the lobby's name for the screen is kept here
    // and not in the page's own code.
    settings->OpenReferralPanel = [leaveFor] { leaveFor("Referral"); };
    BuildNamePanel(page, settings, options.nameValidator);
    settings->GoToCoinConfirmation = BuildCoinPrompt(page, "GoToCoinConfirmation", [leaveFor] { leaveFor("Store"); });
    settings->ErrorDialog = Notice(page, "ErrorDialog");
    settings->MessageDialog = Notice(page, "MessageDialog");

    // Has to follow the page, which Avatar is given as its SettingPanel. The picture panel hangs
    // under the root beside the page, so either can be active without the other.
    Avatar* avatar = BuildPicturePanel(root, page, [leaveFor] { leaveFor("Store"); });
    settings->ProfilePicturePanel = avatar->gameObject();
    out.avatar = avatar;

    Ref<GameObject> pageRef(page), pictures(avatar->gameObject());
    // The children are put in order before the root is activated: a picture panel left open last
    // time is hidden and the page is switched back on, so the picture panel does not come up for a
    // moment first.
    out.open = [rootRef, pageRef, pictures] {
        if (pictures) pictures->SetActive(false);
        if (pageRef) pageRef->SetActive(true);
        if (rootRef) rootRef->SetActive(true);
    };
    // The button keeps its own copy of the closure and works even if the caller drops the Page.
    // Without a buttonParent the caller has to use out.open to show the page.
    if (options.buttonParent)
        WordButton(options.buttonParent, "SettingsButton", options.buttonAnchor, options.buttonPos, options.buttonSize, "LobbySettings", out.open);
    return out;
}

}  // namespace SettingsScreen
