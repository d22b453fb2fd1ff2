/*
 * Creates the card's object tree in code and stores the parts in the fields of the card component,
 * which later fills them and switches them on and off. Clicks go the other way, through closures
 * that hold a Ref to the card and call one of its methods. The component, the dialogs and the
 * clan-detail slot sit outside Content, so they outlast the hiding of Content when the card
 * closes. Buttons that share a slot rely on the card to show one of them at a time.
 */
#include "economy/ProfileCardScreen.h"

#include <string>

#include "economy/ProfilePanelOperations.h"
#include "economy/ScreenKit.h"

namespace {
using namespace ScreenKit;
using TheCard = economy::ProfilePanelOperations;
using engine::GameObject;
using engine::Ref;
using engine::Vec2;

constexpr Vec2 kCard{620, 640};

// Slots run in rows of four, 150 apart across and 52 apart down: slot 6 is column 2 of row 1, at x
// 75, y 98. The button starts hidden, because which actions apply depends on how the card is
// opened.
GameObject* ActionButton(GameObject* parent, const std::string& name, int slot, const std::string& word,
                         std::function<void()> onClick) {
    const Vec2 at{-225.0f + 150.0f * static_cast<float>(slot % 4), 150.0f - 52.0f * static_cast<float>(slot / 4)};
    auto* b = WordButton(parent, name, {0.5f, 0}, at, {142, 44}, word, std::move(onClick));
    b->gameObject()->SetActive(false);
    return b->gameObject();
}
}  // namespace

economy::ProfilePanelOperations* ProfileCardScreen::Build(GameObject* parent) {
    GameObject* root = Rect("ProfilePanel", parent, {0.5f, 0.5f}, {0, 0}, {0, 0});
    root->GetComponent<ui::RectTransform>()->stretch = true;
    auto* card = root->AddComponent<TheCard>();
    // The closures below capture this Ref and test it before use, so a click that arrives after
    // the card is gone does nothing.
    Ref<TheCard> c(card);
    auto* animator = root->AddComponent<ui::Animator>();
    animator->AddState("Closed", 0);
    animator->AddState("Opened", 0.25f);
    animator->AddState("Shut", 0.15f, false, "Closed");
    animator->AddState("Closing", 0.15f, false, "Closed");
    // Open is accepted from both closing states as well as from Closed, since the card may be
    // reopened while it is still closing.
    for (const char* from : {"Closed", "Shut", "Closing"}) animator->AddTransition(from, "Opened", "Open");
    animator->AddTransition("Opened", "Shut", "Shut");
    animator->AddTransition("Opened", "Closing", "Close");
    card->ProfileAnimator = animator;

    GameObject* content = Rect("Content", root, {0.5f, 0.5f}, {0, 0}, {0, 0});
    content->GetComponent<ui::RectTransform>()->stretch = true;
    content->SetActive(false);
    card->Content = content;
    GameObject* dim = Dim(content, "Dim");
    dim->AddComponent<ui::Button>()->onClick.Add([c] {
        if (c) c->ClosePanel();
    });
    GameObject* box = TableScene::Panel(content, "TheCard", {0.5f, 0.5f}, {0, 0}, kCard, Style());
    for (int i = 0; i < 2; ++i) {
        auto* hanger = TableScene::Panel(box, "Hanger" + std::to_string(i), {0.5f, 1}, {-200.0f + 400.0f * i, 30}, {14, 60},
                                         BoxStyle());
        card->Hangers.emplace_back(hanger);
    }
    WordButton(box, "Close", {1, 1}, {-60, -32}, {100, 42}, "Close", [c] {
        if (c) c->ClosePanel();
    });

    GameObject* objects = Rect("ProfileObjects", box, {0.5f, 0.5f}, {0, 0}, kCard);
    card->ProfileObjects = objects;
    card->ProfileImage = Picture(objects, "ProfileImage", {0, 1}, {100, -100}, {136, 136}, "Picture/Loading");
    card->Rank = Picture(objects, "Rank", {0, 1}, {160, -160}, {64, 64});
    card->UserName = Label(objects, "UserName", {0, 1}, {370, -62}, {360, 44}, "", 30, Style().title, true);
    card->UserName->alignment = ui::TextAlignment::Left;
    GameObject* level = Rect("PlayerLevel", objects, {0, 1}, {370, -112}, {360, 40});
    card->PlayerLevel = level;
    Words(level, "Word", {0, 0.5f}, {50, 0}, {100, 36}, "ProfileLevel", 20)->alignment = ui::TextAlignment::Left;
    card->PlayerLevelImage = Picture(level, "Star", {0, 0.5f}, {120, 0}, {30, 30}, "Dot");
    card->PlayerLevelImage->color = {1, 0.8f, 0.2f, 1};
    card->PlayerLevelText = Label(level, "Level", {0, 0.5f}, {170, 0}, {60, 36}, "", 24, Style().ink, true);

    // Medals: gold, silver, bronze templates, copied into the row.
    GameObject* medals = Rect("MedalsParent", objects, {0, 1}, {370, -160}, {360, 40});
    card->MedalsParent = medals;
    // The templates have a hidden parent of their own instead of MedalsParent, whose children are
    // destroyed whenever the medals are cleared. Their order is the index by which ShowMedals
    // picks them.
    GameObject* templates = Rect("MedalTemplates", box, {0, 0}, {0, 0}, {0, 0});
    templates->SetActive(false);
    const engine::Color medalColours[] = {{1, 0.82f, 0.2f, 1}, {0.78f, 0.8f, 0.84f, 1}, {0.8f, 0.5f, 0.25f, 1}};
    for (int k = 0; k < 3; ++k) {
        auto* medal = Picture(templates, "Medal" + std::to_string(k), {0, 0.5f}, {0, 0}, {30, 30}, "Dot");
        medal->color = medalColours[k];
        card->MedalPrefabs.emplace_back(medal->gameObject());
    }

    card->BioText = Label(objects, "BioText", {0.5f, 1}, {0, -240}, {560, 80}, "", 20, Style().ink);
    // The input has the same place and size as BioText and covers it while the biography is
    // edited.
    auto* bio = Rect("BioInput", objects, {0.5f, 1}, {0, -240}, {560, 80})->AddComponent<ui::InputField>();
    bio->characterLimit = 120;
    bio->gameObject()->AddComponent<ui::Image>()->color = {1, 1, 1, 0.95f};
    bio->gameObject()->SetActive(false);
    card->BioInput = bio;

    GameObject* clan = TableScene::Panel(objects, "ClanInfo", {0.5f, 1}, {0, -320}, {560, 56}, BoxStyle());
    clan->SetActive(false);
    card->ClanInfo = clan;
    Words(clan, "Word", {0, 0.5f}, {50, 0}, {90, 40}, "ProfileClan", 20);
    card->GroupName = Label(clan, "GroupName", {0, 0.5f}, {200, 0}, {200, 40}, "", 22, Style().title, true);
    // Join and Detail are not hidden one by one here: they sit in the hidden ClanInfo block, and
    // the open methods choose between them.
    card->JoinButton = WordButton(clan, "JoinButton", {1, 0.5f}, {-190, 0}, {110, 40}, "LobbyJoin", [c] {
                           if (c) c->ApplyToClan();
                       })->gameObject();
    card->DetailButton = WordButton(clan, "DetailButton", {1, 0.5f}, {-70, 0}, {110, 40}, "ProfileClanDetail", [c] {
                             if (c) c->ShowClanDetail();
                         })->gameObject();

    card->LoadingSpinner = Label(box, "LoadingSpinner", {0.5f, 1}, {0, -320}, {200, 50}, "...", 34, Style().ink, true)
                               ->gameObject();

    // The actions, each in a slot of its own.
    auto act = [c](void (TheCard::*fn)()) {
        // Turns a card method without parameters into a click handler. PinFriend takes a bool, so
        // the two pin buttons below have closures of their own.
        return [c, fn] {
            if (c) ((*c).*fn)();
        };
    };
    card->AddFriendButton = ActionButton(box, "AddFriendButton", 0, "ProfileAddFriend", act(&TheCard::SendFriendRequest));
    card->BanButton = ActionButton(box, "BanButton", 1, "Ban", act(&TheCard::SendBanRequest));
    // Mute and Unmute share slot 2; the card shows one or the other from the seat's mute status.
    card->MuteButton = ActionButton(box, "MuteButton", 2, "Mute", act(&TheCard::MutePlayer));
    card->UnMuteButton = ActionButton(box, "UnMuteButton", 2, "Unmute", act(&TheCard::UnMutePlayer));
    card->ReportPlayerButton = ActionButton(box, "ReportPlayerButton", 3, "ProfileReport", act(&TheCard::ReportPlayer));
    card->ChatButton = ActionButton(box, "ChatButton", 4, "ProfileChat", act(&TheCard::OpenPrivateChat));
    // The badge lies near the upper right corner of the Chat button, which is centred at x -225, y
    // 98. Its visibility is also the state that OpenPrivateChat tests.
    GameObject* lock = Label(box, "ChatLock", {0.5f, 0}, {-170, 118}, {40, 24}, "VIP", 14, Style().title, true)->gameObject();
    lock->SetActive(false);
    card->ChatLock = lock;
    card->RemoveFriendButton = ActionButton(box, "RemoveFriendButton", 5, "ProfileRemoveFriend", act(&TheCard::RemoveFriend));
    card->PinFriendButton = ActionButton(box, "PinFriendButton", 6, "ProfilePin", [c] {
        if (c) c->PinFriend(true);
    });
    card->UnPinFriendButton = ActionButton(box, "UnPinFriendButton", 6, "ProfileUnpin", [c] {
        if (c) c->PinFriend(false);
    });
    card->InviteButton = ActionButton(box, "InviteButton", 7, "Invite", act(&TheCard::Invite));
    card->WatchButton = ActionButton(box, "WatchButton", 8, "LobbyWatch", act(&TheCard::Watch));
    card->EditBioButton = ActionButton(box, "EditBioButton", 9, "ProfileEditBio", act(&TheCard::EditBiography));
    card->RemoveBioButton = ActionButton(box, "RemoveBioButton", 10, "ProfileRemoveBio", act(&TheCard::RemoveBiography));
    // The submitted text is ignored here, because SaveBiography reads and trims the input field
    // itself.
    bio->onSubmit.Add([c](const std::string&) {
        if (c) c->SaveBiography();
    });

    // Placed under root and not under Content, because ShowClanDetail shows this slot and then
    // closes the card, which hides Content shortly after.
    GameObject* detail = Rect("ClanDetail", root, {0.5f, 0.5f}, {0, 0}, {0, 0});
    detail->GetComponent<ui::RectTransform>()->stretch = true;
    detail->SetActive(false);
    card->ClanDetailObject = detail;
    card->MessageDialog = Notice(root, "MessageDialog");
    card->ErrorDialog = Notice(root, "ErrorDialog");
    return card;
}
