#include "social/panels/SocialScene.h"

#include "core/constants/Constants.h"
#include "platform/ui/animation/Animator.h"
#include "platform/ui/kit/NotificationDialog.h"
#include "platform/ui/layout/RectTransform.h"
#include "platform/ui/widgets/Button.h"
#include "platform/ui/widgets/CanvasGroup.h"
#include "platform/ui/widgets/Image.h"
#include "platform/ui/widgets/InputField.h"
#include "platform/ui/widgets/ScrollList.h"
#include "platform/ui/widgets/Text.h"
#include "social/panels/ChatManager.h"
#include "social/panels/FriendListEntry.h"
#include "social/panels/FriendPanelOperations.h"
#include "social/panels/MessageEntry.h"
#include "social/panels/MessagePanel.h"
#include "social/panels/PanelBuilder.h"
#include "social/panels/PrivateChatPanel.h"
#include "social/panels/QuickMessages.h"

namespace {

using B = PanelBuilder;
using engine::GameObject;
using engine::Vec2;

constexpr Vec2 kMiddle{0.5f, 0.5f};
constexpr Vec2 kLeft{0, 0.5f};
constexpr Vec2 kRight{1, 0.5f};
constexpr Vec2 kTop{0.5f, 1};
constexpr Vec2 kBottom{0.5f, 0};

ui::NotificationDialog* Dialog(GameObject* parent, const char* name, const std::string& titlePhrase,
                               engine::Color fill) {
    GameObject* go = B::Panel(name, parent, {0.5f, 1}, {0, -120}, {560, 150}, fill);
    auto* d = go->AddComponent<ui::NotificationDialog>();
    d->titleObject = B::Phrase("Title", go, kTop, {0, -24}, {520, 34}, titlePhrase, 22, B::Ink, true);
    d->descriptionObject = B::Label("Description", go, kMiddle, {0, -10}, {520, 70}, "", 19);
    engine::Ref<ui::NotificationDialog> self(d);
    B::Button("Close", go, {1, 1}, {-22, -22}, {32, 32}, "", [self] {
        if (self) self->CloseWindow();
    })->label->SetText("X");
    d->timer = 4;
    go->SetActive(false);
    return d;
}

// A line of either chat list: picture, rank badge, name, text, age, report button.
GameObject* MessageRow(GameObject* parent, float width, bool clanLine) {
    GameObject* row = B::Panel("MessageEntry", parent, {0.5f, 1}, {0, 0}, {width, 74}, B::RowFill);
    row->AddComponent<ui::CanvasGroup>()->alpha = 0;
    auto* e = row->AddComponent<MessageEntry>();
    GameObject* pic = B::Rect("Picture", row, kLeft, {36, 0}, {56, 56});
    e->ChatImage = pic->AddComponent<ui::Image>("Picture/Loading");
    auto* tap = pic->AddComponent<ui::Button>();
    engine::Ref<MessageEntry> self(e);
    tap->onClick.Add([self] {
        if (self) self->ClickOnPicture();
    });
    e->Rank = B::Picture("Rank", row, kLeft, {78, 18}, {26, 26}, "Rank/0");
    e->UserName = B::Label("UserName", row, {0, 1}, {200, -16}, {210, 24}, "", 17, B::Accent, true);
    e->UserName->alignment = ui::TextAlignment::Left;
    e->LTRText = B::Label("Text", row, {0, 0.5f}, {72 + (width - 116) / 2, -12}, {width - 116, 40}, "", 16);
    e->TimeSent = B::Label("TimeSent", row, {1, 1}, {-58, -16}, {60, 22}, "", 14, B::Dim);
    if (clanLine) {
        e->ReportButton = B::Button("Report", row, {1, 0}, {-22, 18}, {28, 28}, "", [self] {
            if (self) self->ReportMessage();
        });
        e->ReportButton->label->SetText("!");
    }
    return row;
}

// The separator before each chat line: a marker kept in the list's order, drawn by the line itself.
GameObject* ChatSeparator(GameObject* parent) {
    GameObject* go = GameObject::Create("Separator", parent);
    go->SetActive(false);
    return go;
}

GameObject* FriendRow(GameObject* parent) {
    GameObject* row = B::Panel("FriendListEntry", parent, {0.5f, 1}, {0, 0}, {440, 66}, B::RowFill);
    auto* e = row->AddComponent<FriendListEntry>();
    engine::Ref<FriendListEntry> self(e);
    auto act = [self](void (FriendListEntry::*fn)()) {
        return [self, fn] {
            if (self) (self.get()->*fn)();
        };
    };
    GameObject* pic = B::Rect("Picture", row, kLeft, {36, 0}, {52, 52});
    e->ProfileImage = pic->AddComponent<ui::Image>("Picture/Loading");
    pic->AddComponent<ui::Button>()->onClick.Add(act(&FriendListEntry::OpenProfilPanel));
    e->Sword = B::Picture("Sword", row, kLeft, {6, 22}, {10, 10}, "Dot", B::Accent);
    e->PlayerNameText = B::Label("Name", row, {0, 1}, {175, -18}, {190, 26}, "", 18, B::Ink, true);
    e->PlayerNameText->alignment = ui::TextAlignment::Left;
    e->Online = B::Picture("Online", row, {0, 0}, {86, 14}, {14, 14}, "Dot", {0.2f, 0.85f, 0.3f, 1})->gameObject();
    e->Away = B::Picture("Away", row, {0, 0}, {86, 14}, {14, 14}, "Dot", {0.95f, 0.8f, 0.2f, 1})->gameObject();
    e->Playing = B::Picture("Playing", row, {0, 0}, {86, 14}, {14, 14}, "Dot", {0.3f, 0.55f, 1, 1})->gameObject();
    e->AwaitingAnswer = B::Label("AwaitingAnswer", row, {1, 0.5f}, {-80, 0}, {150, 24}, "", 15, B::Dim);
    e->AcceptButton = B::Button("Accept", row, {1, 0.5f}, {-150, 0}, {86, 34}, "Accept",
                                act(&FriendListEntry::AcceptFriendRequest));
    e->RemoveButton = B::Button("Remove", row, {1, 0.5f}, {-50, 0}, {86, 34}, "Decline",
                                act(&FriendListEntry::RemoveFriendRequest));
    e->ChatButton = B::Button("Chat", row, {1, 0.5f}, {-44, 0}, {70, 34}, "Chat", act(&FriendListEntry::OpenPrivateChat));
    e->LockObject = B::Picture("Lock", e->ChatButton->gameObject(), {1, 1}, {-4, -4}, {16, 16}, "Lock",
                               {0.9f, 0.9f, 0.9f, 1})->gameObject();
    e->UnreadText = B::Badge("Unread", e->ChatButton->gameObject(), {0, 1}, {0, 0});
    e->UnreadObject = e->UnreadText->gameObject()->parent();
    e->InviteButton = B::Button("Invite", row, {1, 0.5f}, {-130, 0}, {80, 34}, "Invite", act(&FriendListEntry::SendInvite));
    e->WatchButton = B::Button("Watch", row, {1, 0.5f}, {-130, 0}, {80, 34}, "LobbyWatch", act(&FriendListEntry::WatchGame));
    for (GameObject* hidden : {e->AwaitingAnswer->gameObject(), e->AcceptButton->gameObject(), e->ChatButton->gameObject(),
                               e->LockObject.get(), e->InviteButton->gameObject(), e->WatchButton->gameObject()})
        hidden->SetActive(false);
    return row;
}

}  // namespace

SocialDialogs SocialScene::BuildDialogs(GameObject* parent, const SocialSceneOptions& options) {
    SocialDialogs d;
    d.error = Dialog(parent, "ErrorDialog", "NotificationTitle", {0.45f, 0.12f, 0.12f, 0.97f});
    d.message = Dialog(parent, "MessageDialog", "NotificationTitle", {0.12f, 0.3f, 0.2f, 0.97f});
    GameObject* go = B::Panel("MessagePanel", parent, kMiddle, {0, 0}, {560, 200});
    d.disclaimer = go->AddComponent<MessagePanel>();
    d.disclaimer->Translator = options.translator;
    d.disclaimer->Message = B::Label("Message", go, kMiddle, {0, 20}, {520, 110}, "", 20);
    engine::Ref<MessagePanel> self(d.disclaimer);
    B::Button("OK", go, kBottom, {0, 34}, {120, 40}, "OK", [self] {
        if (self) self->Close();
    });
    go->SetActive(false);
    return d;
}

ChatManager* SocialScene::BuildClanChat(GameObject* parent, const SocialDialogs& dialogs,
                                        const SocialSceneOptions& options, ui::Button** openButton) {
    GameObject* holder = B::Rect("ClanChat", parent, kRight, {-240, 30}, {460, 660});
    // Wired while inactive: the panel takes the hub's history when it comes to life.
    holder->SetActive(false);
    auto* c = holder->AddComponent<ChatManager>();
    GameObject* body = B::Panel("Body", holder, kMiddle, {0, 0}, {460, 660});
    c->Translator = options.translator;
    c->ErrorDialog = dialogs.error;
    c->MessagePanelInstance = dialogs.disclaimer;
    c->ChatAnimator = B::OpenClose(holder, body);
    B::Phrase("Title", body, kTop, {0, -24}, {400, 34}, "ClanChat", 24, B::Accent, true);
    auto* list = B::List("Messages", body, kTop, {0, -330}, {440, 540}, 74);
    c->listScrolRect = list;
    c->MessagesParent = list->gameObject();
    c->MessageEntryPrefab = [](GameObject* p) { return MessageRow(p, 430, true); };
    c->SeparatorPrefab = [](GameObject* p) { return ChatSeparator(p); };
    GameObject* buttons = B::Rect("ChatButtons", body, kBottom, {0, 30}, {440, 44});
    c->ChatButtons = buttons;
    c->ChatInput = B::Input("Input", buttons, kLeft, {165, 0}, {330, 40}, "");
    engine::Ref<ChatManager> self(c);
    auto act = [self](void (ChatManager::*fn)()) {
        return [self, fn] {
            if (self) (self.get()->*fn)();
        };
    };
    c->ChatInput->onSubmit.Add([self](const std::string&) {
        if (self) self->SendPublicMessage();
    });
    B::Button("Send", buttons, kRight, {-50, 0}, {96, 40}, "Send", act(&ChatManager::SendPublicMessage));
    c->Scroll = B::Button("Newest", body, kBottom, {180, 84}, {40, 34}, "", act(&ChatManager::ActivateAutoScroll))
                    ->gameObject();
    c->Scroll->GetComponent<ui::Button>()->label->SetText("v");
    c->Scroll->SetActive(false);
    GameObject* redirect = B::Panel("ClanRedirect", body, kMiddle, {0, 0}, {440, 640});
    B::Phrase("Text", redirect, kMiddle, {0, 0}, {400, 120}, "ClanRedirect", 20);
    redirect->SetActive(false);
    c->ClanRedirect = redirect;

    ui::Button* open = B::Button("ChatButton", parent, {1, 0}, {-60, 40}, {96, 44}, "ClanChat",
                                 act(&ChatManager::OpenCloseChatPanel));
    c->UnreadText = B::Badge("Unread", open->gameObject(), {1, 1}, {-4, -4});
    c->UnreadObject = c->UnreadText->gameObject()->parent();
    if (openButton) *openButton = open;
    holder->SetActive(true);
    return c;
}

PrivateChatPanel* SocialScene::BuildPrivateChat(GameObject* parent, const SocialDialogs& dialogs,
                                                const SocialSceneOptions& options) {
    const Vec2 closed{1000, 0}, opened{150, 0};
    GameObject* go = B::Panel("PrivateChatPanel", parent, kMiddle, closed, {440, 640});
    go->SetActive(false);
    auto* p = go->AddComponent<PrivateChatPanel>();
    p->Translator = options.translator;
    p->MessagePanelInstance = dialogs.disclaimer;
    p->ErrorDialog = dialogs.error;
    p->OpenPosition = opened;
    p->ClosePosition = closed;
    p->Picture = B::Picture("Picture", go, {0, 1}, {40, -36}, {52, 52}, "Picture/Default");
    p->UserName = B::Label("UserName", go, kTop, {0, -36}, {280, 34}, "", 22, B::Accent, true);
    engine::Ref<PrivateChatPanel> self(p);
    auto act = [self](void (PrivateChatPanel::*fn)()) {
        return [self, fn] {
            if (self) (self.get()->*fn)();
        };
    };
    B::Button("Close", go, {1, 1}, {-26, -26}, {36, 36}, "", act(&PrivateChatPanel::CloseChatPanel))->label->SetText("X");
    auto* list = B::List("Messages", go, kTop, {0, -340}, {420, 520}, 74);
    p->listScrolRect = list;
    p->MessagesParent = list->gameObject();
    p->MessageEntryPrefab = [](GameObject* parentRow) { return MessageRow(parentRow, 410, false); };
    p->SeparatorPrefab = [](GameObject* parentRow) { return ChatSeparator(parentRow); };
    p->ChatInput = B::Input("Input", go, {0, 0}, {170, 30}, {320, 40}, "");
    p->ChatInput->onSubmit.Add([self](const std::string&) {
        if (self) self->SendPrivateMessage();
    });
    B::Button("Send", go, {1, 0}, {-56, 30}, {92, 40}, "Send", act(&PrivateChatPanel::SendPrivateMessage));
    p->Scroll = B::Button("Newest", go, kBottom, {180, 84}, {40, 34}, "", act(&PrivateChatPanel::ActivateAutoScroll))
                    ->gameObject();
    p->Scroll->SetActive(false);
    go->SetActive(true);
    return p;
}

QuickMessages* SocialScene::BuildQuickMessages(GameObject* parent, const SocialDialogs& dialogs,
                                               const SocialSceneOptions& options) {
    GameObject* go = B::Panel("QuickMessages", parent, kMiddle, {0, 0}, {520, 560});
    go->SetActive(false);
    auto* q = go->AddComponent<QuickMessages>();
    q->Translator = options.translator;
    q->ErrorDialog = dialogs.error;
    B::Phrase("Title", go, kTop, {0, -26}, {460, 34}, "QuickMessages", 22, B::Accent, true);
    for (int i = 0; i < Constants::NUM_OF_QUICK_MSGS; ++i)
        q->Messages.push_back(B::Input("Message" + std::to_string(i), go, kTop, {0, -80.0f - 56 * i}, {460, 44}, ""));
    engine::Ref<QuickMessages> self(q);
    B::Button("Save", go, kBottom, {-70, 34}, {120, 42}, "Save", [self] {
        if (self) self->SaveMessages();
    });
    engine::Ref<GameObject> panel(go);
    B::Button("Close", go, kBottom, {70, 34}, {120, 42}, "Close", [panel] {
        if (panel) panel->SetActive(false);
    });
    return q;
}

FriendPanelOperations* SocialScene::BuildFriends(GameObject* parent, const SocialDialogs& dialogs,
                                                 const SocialSceneOptions& options, ui::Button** openButton) {
    GameObject* holder = B::Rect("FriendsPanel", parent, kLeft, {250, 30}, {480, 660});
    holder->SetActive(false);
    auto* f = holder->AddComponent<FriendPanelOperations>();
    GameObject* body = B::Panel("Body", holder, kMiddle, {0, 0}, {480, 660});
    f->Translator = options.translator;
    f->ErrorDialog = dialogs.error;
    f->MessageDialog = dialogs.message;
    f->FriendsPanelAnimator = B::OpenClose(holder, body);
    engine::Ref<FriendPanelOperations> self(f);
    auto act = [self](void (FriendPanelOperations::*fn)()) {
        return [self, fn] {
            if (self) (self.get()->*fn)();
        };
    };
    B::Phrase("Title", body, kTop, {-60, -26}, {300, 34}, "Friendslist", 24, B::Accent, true);
    f->InviteTitle = B::Phrase("InviteTitle", body, kTop, {-60, -26}, {300, 34}, "InviteToRoom", 20, B::Accent, true)
                         ->gameObject();
    f->InviteTitle->SetActive(false);
    B::Button("Close", body, {1, 1}, {-26, -26}, {36, 36}, "", act(&FriendPanelOperations::OpenCloseFriendPanel))
        ->label->SetText("X");
    B::Button("FriendsTab", body, {0, 1}, {80, -72}, {140, 38}, "Friendslist", act(&FriendPanelOperations::DisplayFriends));
    B::Button("BansTab", body, {0, 1}, {230, -72}, {140, 38}, "BanList", act(&FriendPanelOperations::DisplayBans));
    f->FriendCounter = B::Label("FriendCounter", body, {1, 1}, {-120, -72}, {90, 26}, "", 16);
    f->BanCounter = B::Label("BanCounter", body, {1, 1}, {-40, -72}, {80, 26}, "", 16);
    f->TargetFriend = B::Input("Search", body, {0, 1}, {160, -118}, {300, 38}, "");
    f->TargetFriend->onValueChanged.Add([self](const std::string&) {
        if (self) self->SearchPeople();
    });
    f->CancelButton = B::Button("CancelSearch", body, {0, 1}, {332, -118}, {38, 38}, "",
                                act(&FriendPanelOperations::CancelSearchPeople))
                          ->gameObject();
    f->CancelButton->GetComponent<ui::Button>()->label->SetText("X");
    f->CancelButton->SetActive(false);
    f->TargetFriend->onValueChanged.Add([self](const std::string& t) {
        if (self) PanelSupport::SetActive(self->CancelButton, !t.empty());
    });
    engine::GameObject* newFriend = B::Panel("NewFriendPanel", body, kBottom, {0, 130}, {460, 110}, B::RowFill);
    f->NewFriendPanel = newFriend;
    B::Phrase("Title", newFriend, kTop, {0, -18}, {420, 26}, "AddFriendByCode", 17);
    f->PlayerID = B::Input("PlayerID", newFriend, kLeft, {160, -14}, {300, 40}, "");
    B::Button("Send", newFriend, kRight, {-70, -14}, {120, 40}, "Send", act(&FriendPanelOperations::SendFriendRequest));
    newFriend->SetActive(false);
    engine::Ref<GameObject> adding(newFriend);
    B::Button("AddFriend", body, {1, 1}, {-64, -118}, {116, 38}, "AddFriend", [adding] {
        if (adding) adding->SetActive(!adding->activeSelf());
    });
    auto* friends = B::List("FriendList", body, kTop, {0, -400}, {460, 470}, 66);
    f->FriendListTransform = friends->gameObject();
    auto* bans = B::List("BanList", body, kTop, {0, -400}, {460, 470}, 66);
    f->BanListTransform = bans->gameObject();
    f->FriendListEntryPrefab = [](GameObject* p) { return FriendRow(p); };
    f->Separator = [](GameObject* p) {
        GameObject* s = B::Panel("Separator", p, {0.5f, 1}, {0, 0}, {440, 66}, {0, 0, 0, 0});
        B::Panel("Line", s, kMiddle, {0, 0}, {400, 3}, B::Accent);
        return s;
    };
    f->LoadingRotate = B::Picture("Loading", body, kMiddle, {0, -40}, {60, 60}, "Picture/Loading")->gameObject();
    f->LoadingRotate->SetActive(false);
    f->RoomInvitationParent = B::Rect("Invitations", parent, {0.5f, 0}, {0, 120}, {520, 200});

    ui::Button* open = B::Button("FriendsButton", parent, {0, 0}, {60, 40}, {96, 44}, "Friendslist",
                                 act(&FriendPanelOperations::OpenCloseFriendPanel));
    f->NewRequestCounter = B::Badge("NewRequest", open->gameObject(), {1, 1}, {-4, -4});
    f->NewRequest = f->NewRequestCounter->gameObject()->parent();
    if (openButton) *openButton = open;
    holder->SetActive(true);
    return f;
}

SocialPanels SocialScene::Build(GameObject* parent, const SocialSceneOptions& options) {
    SocialPanels s;
    s.dialogs = BuildDialogs(parent, options);
    s.friends = BuildFriends(parent, s.dialogs, options, &s.friendsButton);
    s.chat = BuildClanChat(parent, s.dialogs, options, &s.chatButton);
    s.privateChat = BuildPrivateChat(parent, s.dialogs, options);
    s.quickMessages = BuildQuickMessages(parent, s.dialogs, options);
    // The dialogs draw above every panel.
    for (GameObject* top : {s.dialogs.disclaimer->gameObject(), s.dialogs.error->gameObject(),
                            s.dialogs.message->gameObject()})
        top->transform().SetAsLastSibling();
    return s;
}
