/*
 * Builds the social screen in code: a Build method makes the objects of one panel, adds its
 * component, fills the component's public fields and returns it. Build calls them in order of
 * need, because the dialogs go into the other panels, the clan panel takes the chat and the member
 * card takes the clan panel. Panels other than the dialogs are switched off before their component
 * is added, so their fields can be set before they come to life. Button handlers hold an
 * engine::Ref and test it before use. List rows are made later, by the templates stored here.
 */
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
#include "platform/ui/widgets/Slider.h"
#include "platform/ui/widgets/Text.h"
#include "social/panels/ChatManager.h"
#include "social/panels/ClanApplicationEntry.h"
#include "social/panels/ClanDetail.h"
#include "social/panels/ClanMemberEntry.h"
#include "social/panels/ClanOperations.h"
#include "social/panels/ClanProfile.h"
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

// Anchors are fractions of the parent's rect, from {0, 0} at the bottom left to {1, 1} at the top
// right. As y grows upward, a widget hung from kTop takes a negative y offset and one on kBottom a
// positive one.
constexpr Vec2 kMiddle{0.5f, 0.5f};
constexpr Vec2 kLeft{0, 0.5f};
constexpr Vec2 kRight{1, 0.5f};
constexpr Vec2 kTop{0.5f, 1};
constexpr Vec2 kBottom{0.5f, 0};

// Makes a dialog with a translated title and an empty description, which is filled when the dialog
// is shown, for instance by PanelSupport::ShowText. The position is fixed, so dialogs made under
// the same parent cover one another when shown together.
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
    // The row starts fully transparent and must be faded in by whoever asked for it, as
    // PrivateChatPanel does after Initialize. A row that gets no fade stays invisible.
    row->AddComponent<ui::CanvasGroup>()->alpha = 0;
    auto* e = row->AddComponent<MessageEntry>();
    GameObject* pic = B::Rect("LinePicture", row, kLeft, {36, 0}, {56, 56});
    e->ChatImage = pic->AddComponent<ui::Image>("Picture/Loading");
    auto* tap = pic->AddComponent<ui::Button>();
    engine::Ref<MessageEntry> self(e);
    tap->onClick.Add([self] {
        if (self) self->ClickOnPicture();
    });
    e->Rank = B::Picture("Rank", row, kLeft, {78, 18}, {26, 26}, "Rank/0");
    e->UserName = B::Label("UserName", row, {0, 1}, {200, -16}, {210, 24}, "", 17, B::Accent, true);
    e->UserName->alignment = ui::TextAlignment::Left;
    // The offset is that of the box's centre, so adding half its width keeps the left edge at 72
    // whatever the row's width. For 430 the box is 314 wide with its centre at 229, running from
    // 72 to 386, which leaves room for the report button that begins at 394.
    e->LTRText = B::Label("Text", row, {0, 0.5f}, {72 + (width - 116) / 2, -12}, {width - 116, 40}, "", 16);
    e->TimeSent = B::Label("TimeSent", row, {1, 1}, {-58, -16}, {60, 22}, "", 14, B::Dim);
    // Private lines get no report button, so their entry's ReportButton is left as it was. Code
    // that uses the field has to allow for that.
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

// Makes the widgets for every state of a friend row up front and hands them to FriendListEntry.
// Several share a place: the three status dots sit on the same spot, as do Invite and Watch, so of
// each such group one at most should be shown.
GameObject* FriendRow(GameObject* parent) {
    GameObject* row = B::Panel("FriendListEntry", parent, {0.5f, 1}, {0, 0}, {440, 66}, B::RowFill);
    auto* e = row->AddComponent<FriendListEntry>();
    engine::Ref<FriendListEntry> self(e);
    // Turns a member function into a click handler. The inner lambda copies both the Ref and the
    // function pointer, so it does not depend on this function's locals after the row is returned,
    // and a click on a row whose entry is gone does nothing. The panels below use the same helper
    // for their own types.
    auto act = [self](void (FriendListEntry::*fn)()) {
        return [self, fn] {
            if (self) (self.get()->*fn)();
        };
    };
    GameObject* pic = B::Rect("FriendPicture", row, kLeft, {36, 0}, {52, 52});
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
    // The badge hangs from the chat button, as the lock does, so hiding the button hides both
    // whatever their own flags say.
    e->UnreadText = B::Badge("Unread", e->ChatButton->gameObject(), {0, 1}, {0, 0});
    // Badge returns the count text; its parent is the red background, the object to switch on and
    // off.
    e->UnreadObject = e->UnreadText->gameObject()->parent();
    e->InviteButton = B::Button("Invite", row, {1, 0.5f}, {-130, 0}, {80, 34}, "Invite", act(&FriendListEntry::SendInvite));
    e->WatchButton = B::Button("Watch", row, {1, 0.5f}, {-130, 0}, {80, 34}, "LobbyWatch", act(&FriendListEntry::WatchGame));
    // These start hidden and wait for the entry to show what fits. The Remove button and the
    // status dots are not in the list, so they stay active until the entry changes them.
    for (GameObject* hidden : {e->AwaitingAnswer->gameObject(), e->AcceptButton->gameObject(), e->ChatButton->gameObject(),
                               e->LockObject.get(), e->InviteButton->gameObject(), e->WatchButton->gameObject()})
        hidden->SetActive(false);
    return row;
}

// The look both clan rows share: picture, tier, name, trophies, level and rank.
template <class Row>
Row* ClanRow(GameObject* parent, const char* name, float width) {
    // Row must have the fields assigned below and an OnProfileClicked method. The compiler checks
    // this for each type the template is used with, here ClanMemberEntry and ClanApplicationEntry,
    // so renaming a shared field means changing both classes.
    GameObject* row = B::Panel(name, parent, {0.5f, 1}, {0, 0}, {width, 64}, B::RowFill);
    row->AddComponent<ui::CanvasGroup>()->alpha = 0;
    auto* e = row->AddComponent<Row>();
    engine::Ref<Row> self(e);
    GameObject* pic = B::Rect("MemberPicture", row, kLeft, {34, 0}, {50, 50});
    e->ProfilePic = pic->AddComponent<ui::Image>("Picture/Loading");
    pic->AddComponent<ui::Button>()->onClick.Add([self] {
        if (self) self->OnProfileClicked();
    });
    e->TierIcon = B::Picture("Tier", row, kLeft, {80, 0}, {32, 32}, "Tier/8");
    e->NameValue = B::Label("Name", row, {0, 1}, {200, -18}, {200, 26}, "", 18, B::Ink, true);
    e->NameValue->alignment = ui::TextAlignment::Left;
    // Rank, level and trophies are anchored to the right edge, so these columns keep their
    // distance from it when the width changes, while picture, tier and name stay on the left.
    e->Rank = B::Picture("Rank", row, {1, 0.5f}, {-170, 0}, {30, 30}, "Rank/0");
    e->LevelValue = B::Label("Level", row, {1, 0.5f}, {-130, 0}, {40, 24}, "", 16, B::Dim);
    e->StatValue = B::Label("Trophies", row, {1, 0.5f}, {-80, 0}, {60, 24}, "", 16, B::Accent, true);
    // Hands the entry the group whose alpha was set to 0 above, since the row cannot be seen until
    // that value is raised.
    e->All = row->GetComponent<ui::CanvasGroup>();
    return e;
}

GameObject* MemberRow(GameObject* parent, float width) {
    auto* e = ClanRow<ClanMemberEntry>(parent, "ClanMemberEntry", width);
    GameObject* row = e->gameObject();
    e->SubNameValue = B::Label("Role", row, {0, 0}, {200, 16}, {200, 22}, "", 15, B::Dim);
    e->SubNameValue->alignment = ui::TextAlignment::Left;
    // The leader and admin icons use the same corner. Both start hidden, and showing both would
    // draw one over the other.
    e->LeaderIcon = B::Picture("LeaderIcon", row, {0, 1}, {12, -10}, {16, 16}, "Crown", B::Accent)->gameObject();
    e->AdminIcon = B::Picture("AdminIcon", row, {0, 1}, {12, -10}, {16, 16}, "Star", {0.7f, 0.8f, 1, 1})->gameObject();
    e->LeaderIcon->SetActive(false);
    e->AdminIcon->SetActive(false);
    return row;
}

GameObject* ApplicationRow(GameObject* parent, float width) {
    auto* e = ClanRow<ClanApplicationEntry>(parent, "ClanApplicationEntry", width);
    GameObject* row = e->gameObject();
    // The handlers go through a Ref because a rebuild of the list may destroy the row while its
    // buttons' handlers are still around.
    engine::Ref<ClanApplicationEntry> self(e);
    e->AcceptButton = B::Button("Accept", row, {1, 0.5f}, {-300, 0}, {86, 34}, "Accept", [self] {
        if (self) self->AcceptApplication();
    });
    e->RejectButton = B::Button("Reject", row, {1, 0.5f}, {-210, 0}, {86, 34}, "Decline", [self] {
        if (self) self->RejectApplication();
    });
    return row;
}

}  // namespace

SocialDialogs SocialScene::BuildDialogs(GameObject* parent, const SocialSceneOptions& options) {
    SocialDialogs d;
    // The error and message dialogs have the same title phrase and the same place; the reddish and
    // greenish fills are what tells them apart.
    d.error = Dialog(parent, "ErrorDialog", "NotificationTitle", {0.45f, 0.12f, 0.12f, 0.97f});
    d.message = Dialog(parent, "MessageDialog", "NotificationTitle", {0.12f, 0.3f, 0.2f, 0.97f});
    GameObject* go = B::Panel("MessagePanel", parent, kMiddle, {0, 0}, {560, 200});
    d.disclaimer = go->AddComponent<MessagePanel>();
    d.disclaimer->Translator = options.translator;
    // Stays empty here. The panel gets its words when ShowMessage is called with a phrase, as the
    // private chat does on its first opening.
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
    // The component and its animator sit on the holder, and OpenClose switches just this body.
    // Closing the chat therefore hides what is drawn without disabling ChatManager.
    GameObject* body = B::Panel("Body", holder, kMiddle, {0, 0}, {460, 660});
    c->Translator = options.translator;
    c->ErrorDialog = dialogs.error;
    c->MessagePanelInstance = dialogs.disclaimer;
    c->ChatAnimator = B::OpenClose(holder, body);
    B::Phrase("Title", body, kTop, {0, -24}, {400, 34}, "ClanChat", 24, B::Accent, true);
    // In the 660 high body the list, 540 high and centred 330 below the top, runs from 60 to 600.
    // The button row covers 608 to 652, so a change to one height has to be matched in the other.
    auto* list = B::List("Messages", body, kTop, {0, -330}, {440, 540}, 74);
    c->listScrolRect = list;
    c->MessagesParent = list->gameObject();
    // 430 fits inside the list's 440. The flag asks for the report button, which lines of the
    // private chat go without.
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
    // Submitting the input and pressing Send call the same method, so checks on outgoing text
    // belong there and not in the handlers.
    c->ChatInput->onSubmit.Add([self](const std::string&) {
        if (self) self->SendPublicMessage();
    });
    B::Button("Send", buttons, kRight, {-50, 0}, {96, 40}, "Send", act(&ChatManager::SendPublicMessage));
    c->Scroll = B::Button("Newest", body, kBottom, {180, 84}, {40, 34}, "", act(&ChatManager::ActivateAutoScroll))
                    ->gameObject();
    // Scroll is kept as a plain object because it is just shown and hidden, so the button has to
    // be looked up again to set its fixed label.
    c->Scroll->GetComponent<ui::Button>()->label->SetText("v");
    c->Scroll->SetActive(false);
    // Added as the body's last child, it draws over the list and the input and nearly fills the
    // body, 440 by 640 in 460 by 660. While it is shown it stands in front of the chat.
    GameObject* redirect = B::Panel("ClanRedirect", body, kMiddle, {0, 0}, {440, 640});
    B::Phrase("Text", redirect, kMiddle, {0, 0}, {400, 120}, "ClanRedirect", 20);
    redirect->SetActive(false);
    c->ClanRedirect = redirect;

    // The opening button hangs from the parent and not from the holder or body, so it and its
    // unread badge stay on screen while the chat is closed.
    ui::Button* open = B::Button("ChatButton", parent, {1, 0}, {-60, 40}, {96, 44}, "ClanChat",
                                 act(&ChatManager::OpenCloseChatPanel));
    c->UnreadText = B::Badge("Unread", open->gameObject(), {1, 1}, {-4, -4});
    c->UnreadObject = c->UnreadText->gameObject()->parent();
    // The out parameter is optional; a caller with no use for the button can pass null.
    if (openButton) *openButton = open;
    holder->SetActive(true);
    return c;
}

PrivateChatPanel* SocialScene::BuildPrivateChat(GameObject* parent, const SocialDialogs& dialogs,
                                                const SocialSceneOptions& options) {
    const Vec2 closed{1000, 30}, opened{150, 30};
    // The holder has no size and sits at the parent's middle, so the body's positions are measured
    // from there. Closed, the 440 wide body covers x from 780 to 1220, which is out of view as
    // long as the parent is at most 1560 wide; opened, it covers -70 to 370.
    GameObject* holder = B::Rect("PrivateChatPanel", parent, kMiddle, {0, 0}, {0, 0});
    holder->SetActive(false);
    auto* p = holder->AddComponent<PrivateChatPanel>();
    // The colour matches PanelBuilder::Fill but with full alpha, so the panels this one slides
    // over do not show through.
    GameObject* go = B::Panel("Body", holder, kMiddle, closed, {440, 640}, {0.11f, 0.13f, 0.19f, 1});
    // The body is hidden and not the holder. The holder is switched on at the end, so the
    // component stays subscribed to the hub while the chat is closed, and Slide may hide the body
    // because it is not the panel's own object.
    go->SetActive(false);
    p->Body = go;
    p->Translator = options.translator;
    p->MessagePanelInstance = dialogs.disclaimer;
    p->ErrorDialog = dialogs.error;
    // Both positions must be set here: Slide moves the body to one or the other, and ClosePosition
    // has to equal the place where the body was built, or the first opening would start from a
    // different point than later ones.
    p->OpenPosition = opened;
    p->ClosePosition = closed;
    p->Picture = B::Picture("PartnerPicture", go, {0, 1}, {40, -36}, {52, 52}, "Picture/Default");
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
    // The narrower rows, 410 in a list of 420, keep the same left margin for their text, since
    // MessageRow works out its box from the width.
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
    holder->SetActive(true);
    return p;
}

QuickMessages* SocialScene::BuildQuickMessages(GameObject* parent, const SocialDialogs& dialogs,
                                               const SocialSceneOptions& options) {
    GameObject* go = B::Panel("QuickMessages", parent, kMiddle, {0, 0}, {520, 560});
    // Left off at the end of this method too, unlike the chat panels. Whoever switches the object
    // on triggers OnEnable, which fills the fields, so these must exist by then.
    go->SetActive(false);
    auto* q = go->AddComponent<QuickMessages>();
    q->Translator = options.translator;
    q->ErrorDialog = dialogs.error;
    B::Phrase("Title", go, kTop, {0, -26}, {460, 34}, "QuickMessages", 22, B::Accent, true);
    // The fields are 44 high and 56 apart, leaving gaps of 12: the first is at -80 and the
    // seventh, i = 6, at -416. The order of pushing matters, because QuickMessages uses the index
    // as part of the preference key.
    for (int i = 0; i < Constants::NUM_OF_QUICK_MSGS; ++i)
        q->Messages.push_back(B::Input("Message" + std::to_string(i), go, kTop, {0, -80.0f - 56 * i}, {460, 44}, ""));
    engine::Ref<QuickMessages> self(q);
    B::Button("Save", go, kBottom, {-70, 34}, {120, 42}, "Save", [self] {
        if (self) self->SaveMessages();
    });
    engine::Ref<GameObject> panel(go);
    // Closing just hides the editor. Typed changes are not stored, and the next opening loads the
    // saved lines again.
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
    // As in the clan chat, the component is on the holder and the animator switches this body, so
    // closing the list leaves FriendPanelOperations enabled.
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
    // A second listener on the search box, next to the one that runs the search: the cancel button
    // is shown while there is text and hidden when it is empty. The field is read through self at
    // the time of the event, and PanelSupport::SetActive skips a null object.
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
    // Flips the panel's own flag, so the same button opens and closes it. The test uses
    // activeSelf, which does not change when the body around it is hidden.
    B::Button("AddFriend", body, {1, 1}, {-64, -118}, {116, 38}, "AddFriend", [adding] {
        if (adding) adding->SetActive(!adding->activeSelf());
    });
    auto* friends = B::List("FriendList", body, kTop, {0, -400}, {460, 470}, 66);
    f->FriendListTransform = friends->gameObject();
    // The ban list takes exactly the rectangle of the friend list, so one of the two at most
    // should be showing rows at a time. The row height of 66 is that of FriendRow.
    auto* bans = B::List("BanList", body, kTop, {0, -400}, {460, 470}, 66);
    f->BanListTransform = bans->gameObject();
    f->FriendListEntryPrefab = [](GameObject* p) { return FriendRow(p); };
    // The separator is a list row like the others, so it has the full row height of 66 to fit the
    // list's spacing. Its fill has alpha 0, which leaves just the 3 high accent line to be seen.
    f->Separator = [](GameObject* p) {
        GameObject* s = B::Panel("Separator", p, {0.5f, 1}, {0, 0}, {440, 66}, {0, 0, 0, 0});
        B::Panel("Line", s, kMiddle, {0, 0}, {400, 3}, B::Accent);
        return s;
    };
    f->LoadingRotate = B::Picture("Loading", body, kMiddle, {0, -40}, {60, 60}, "Picture/Loading")->gameObject();
    f->LoadingRotate->SetActive(false);
    // Hangs from the parent and not from the body, so an invitation placed here can be seen while
    // the friends panel is closed.
    f->RoomInvitationParent = B::Rect("Invitations", parent, {0.5f, 0}, {0, 120}, {520, 200});

    ui::Button* open = B::Button("FriendsButton", parent, {0, 0}, {60, 40}, {96, 44}, "Friendslist",
                                 act(&FriendPanelOperations::OpenCloseFriendPanel));
    // The counter text and its background are stored separately, the first for the number and the
    // second for showing or hiding the whole badge.
    f->NewRequestCounter = B::Badge("NewRequest", open->gameObject(), {1, 1}, {-4, -4});
    f->NewRequest = f->NewRequestCounter->gameObject()->parent();
    if (openButton) *openButton = open;
    holder->SetActive(true);
    return f;
}

ClanOperations* SocialScene::BuildClan(GameObject* parent, const SocialDialogs& dialogs,
                                       const SocialSceneOptions& options, ChatManager* chat) {
    GameObject* go = B::Panel("ClanPanel", parent, kMiddle, {0, 30}, {620, 660});
    // The component sits on the panel object itself, so hiding the panel disables it as well. It
    // is not switched on here; opening it is left to the code that receives the component.
    go->SetActive(false);
    auto* c = go->AddComponent<ClanOperations>();
    c->Translator = options.translator;
    c->ErrorDialog = dialogs.error;
    c->MessageDialog = dialogs.message;
    c->GroupChatManager = chat;
    c->RoomListPanel = options.roomListPanel;
    engine::Ref<ClanOperations> self(c);
    auto act = [self](void (ClanOperations::*fn)()) {
        return [self, fn] {
            if (self) (self.get()->*fn)();
        };
    };
    engine::Ref<GameObject> panel(go);
    B::Button("Close", go, {1, 1}, {-26, -26}, {36, 36}, "", [panel] {
        if (panel) panel->SetActive(false);
    })->label->SetText("X");

    // No clan: found one, or apply by its code.
    GameObject* none = B::Rect("NoClanPanel", go, kMiddle, {0, 0}, {620, 660});
    // This half and ExistingClanPanel below fill the same rectangle, and neither is hidden here.
    // ClanOperations holds both so that it can show the one that fits the player.
    c->NoClanPanel = none;
    B::Phrase("Title", none, kTop, {0, -30}, {500, 34}, "CreateClan", 24, B::Accent, true);
    c->InputName = B::Input("Name", none, kTop, {0, -90}, {480, 42}, "");
    B::Phrase("NameHint", none, kTop, {0, -60}, {480, 20}, "ClanNameHint", 14, B::Dim);
    c->InputDescription = B::Input("Description", none, kTop, {0, -160}, {480, 42}, "");
    B::Phrase("DescriptionHint", none, kTop, {0, -130}, {480, 20}, "ClanDescriptionHint", 14, B::Dim);
    B::Phrase("LevelHint", none, kTop, {-120, -210}, {220, 26}, "PropertyMinimumLevel", 16);
    auto* slider = B::Rect("MinimumLevel", none, kTop, {120, -210}, {220, 26})->AddComponent<ui::Slider>(5, 50, 5);
    // Levels are whole numbers, so the slider must not stop at a value such as 12.5.
    slider->wholeNumbers = true;
    c->LevelSelector = slider;
    B::Button("Create", none, kTop, {0, -265}, {180, 44}, "Create", act(&ClanOperations::CreateClan));
    B::Phrase("ApplyTitle", none, kTop, {0, -360}, {500, 30}, "ApplyByCode", 20, B::Accent, true);
    c->ClanID = B::Input("ClanID", none, kTop, {-70, -415}, {340, 42}, "");
    B::Button("Apply", none, kTop, {180, -415}, {130, 42}, "Apply", act(&ClanOperations::ApplyToClan));
    GameObject* coins = B::Panel("GoToCoinConfirmation", none, kBottom, {0, 90}, {520, 90}, B::RowFill);
    B::Phrase("Text", coins, kMiddle, {0, 0}, {480, 60}, "NotEnoughCoin", 18);
    coins->SetActive(false);
    c->GoToCoinConfirmation = coins;

    // In a clan: name, code, description, count, tabs, list, leaving.
    GameObject* mine = B::Rect("ExistingClanPanel", go, kMiddle, {0, 0}, {620, 660});
    c->ExistingClanPanel = mine;
    c->GroupName = B::Label("GroupName", mine, kTop, {0, -28}, {460, 36}, "", 26, B::Accent, true);
    B::Phrase("CodeLabel", mine, {0, 1}, {70, -68}, {110, 24}, "ClanCode", 15, B::Dim);
    c->CurrentClanID = B::Label("CurrentClanID", mine, {0, 1}, {230, -68}, {200, 24}, "", 16, B::Ink, true);
    B::Button("Copy", mine, {0, 1}, {380, -68}, {80, 30}, "Copy", act(&ClanOperations::CopyClanID));
    c->NumberOfMembersText = B::Label("NumberOfMembers", mine, {1, 1}, {-90, -68}, {160, 24}, "", 16);
    c->Description = B::Label("Description", mine, kTop, {-40, -112}, {500, 50}, "", 16, B::Ink);
    c->DescriptionEditButton = B::Button("EditDescription", mine, {1, 1}, {-50, -112}, {70, 30}, "Edit",
                                         act(&ClanOperations::EditDescription));
    // The input lies over the description it replaces and starts hidden, so the text is shown
    // until editing begins.
    c->NewDescription = B::Input("NewDescription", mine, kTop, {-40, -112}, {500, 44}, "");
    // The save button is a child of the input, so the two appear and disappear together and need
    // no separate switching.
    B::Button("SaveDescription", c->NewDescription->gameObject(), kRight, {44, 0}, {70, 34}, "Save",
              act(&ClanOperations::SaveDescription));
    c->NewDescription->gameObject()->SetActive(false);
    const char* tabs[] = {"Members", "Applications"};
    // The index i ties a tab together: it is the argument to SetTabFocus and the tab's position in
    // Buttons, Icons, IconTexts and Focus. All four get one entry per pass, so a tab must not skip
    // one of them. The tabs are centred at x = 90 and x = 260.
    for (int i = 0; i < 2; ++i) {
        // The phrase is left empty because the caption is made separately below, as a Phrase kept
        // in IconTexts; the index is captured by value, so each handler keeps its own tab number.
        ui::Button* tab = B::Button(std::string("Tab") + tabs[i], mine, {0, 1}, {90.0f + 170 * i, -160}, {160, 38}, "",
                                    [self, i] {
                                        if (self) self->SetTabFocus(i);
                                    });
        // Replaces the blue that PanelBuilder::Button gives its image, so the tab starts in the
        // row colour.
        tab->gameObject()->GetComponent<ui::Image>()->color = B::RowFill;
        c->Buttons.push_back(tab);
        c->Icons.push_back(B::Picture("Icon", tab->gameObject(), kLeft, {16, 0}, {18, 18}, "Dot"));
        c->IconTexts.push_back(B::Phrase("Text", tab->gameObject(), kMiddle, {10, 0}, {120, 30}, tabs[i], 16, B::Ink, true));
        c->Focus.push_back(B::Panel("Focus", tab->gameObject(), kBottom, {0, 2}, {150, 4}, B::Accent));
    }
    // Index 1 is the "Applications" tab, so changing the order of the tabs would move the badge to
    // the other one. Its background is what is kept, as the notification is switched on or off as
    // a whole.
    c->InviteNotification = B::Badge("InviteNotification", c->Buttons[1]->gameObject(), {1, 1}, {-4, -4})->gameObject()->parent();
    c->TargetFriend = B::Input("Search", mine, {1, 1}, {-150, -160}, {190, 36}, "");
    B::Button("Refresh", mine, {1, 1}, {-30, -160}, {40, 36}, "", act(&ClanOperations::RefreshList))->label->SetText("↻");
    auto* list = B::List("Members", mine, kTop, {0, -395}, {600, 410}, 64);
    c->ClanMemberContent = list->gameObject();
    // Both templates make rows 64 high, which is the list's row height, and 590 wide, inside its
    // 600. A new height in ClanRow has to be carried over to the list here and to the one in
    // BuildClanDetail.
    c->ClanMemberPrefab = [](GameObject* p) { return MemberRow(p, 590); };
    c->ClanApplicationPrefab = [](GameObject* p) { return ApplicationRow(p, 590); };
    c->LoadingSpinner = B::Picture("Loading", mine, kMiddle, {0, -60}, {60, 60}, "Picture/Loading")->gameObject();
    c->LoadingSpinner->SetActive(false);
    // Pressing Leave just calls CheckLeaveClan; leaving itself hangs on the Yes button of the
    // confirmation below.
    B::Button("Leave", mine, kBottom, {0, 26}, {140, 38}, "Leave", act(&ClanOperations::CheckLeaveClan));
    // A child of the whole panel and not of the clan half, added after both halves, so it draws
    // over them.
    GameObject* leave = B::Panel("LeaveConfirmation", go, kMiddle, {0, 0}, {460, 170}, B::RowFill);
    B::Phrase("Text", leave, kTop, {0, -50}, {420, 60}, "LeaveClanConfirmation", 19);
    B::Button("Yes", leave, kBottom, {-80, 34}, {120, 40}, "Yes", act(&ClanOperations::LeaveClan));
    engine::Ref<GameObject> leaving(leave);
    B::Button("No", leave, kBottom, {80, 34}, {120, 40}, "No", [leaving] {
        if (leaving) leaving->SetActive(false);
    });
    leave->SetActive(false);
    c->LeaveConfirmation = leave;
    return c;
}

ClanProfile* SocialScene::BuildMemberCard(GameObject* parent, const SocialDialogs& dialogs,
                                          const SocialSceneOptions& options, ClanOperations* clan) {
    GameObject* holder = B::Rect("ClanProfilePanel", parent, kMiddle, {0, 30}, {440, 540});
    holder->SetActive(false);
    auto* c = holder->AddComponent<ClanProfile>();
    c->Translator = options.translator;
    c->MessageDialog = dialogs.message;
    c->ErrorDialog = dialogs.error;
    // The card can be built without a clan panel, in which case ClanPanel and the edit button stay
    // unset. With one, it shares that panel's own edit button and makes no second one, so
    // BuildClan has to run first.
    if (clan) {
        c->ClanPanel = clan->gameObject();
        c->DescriptionEditButton = clan->DescriptionEditButton;
    }
    GameObject* body = B::Panel("Content", holder, kMiddle, {0, 0}, {440, 540}, {0.11f, 0.13f, 0.19f, 1});
    c->Content = body;
    c->ProfileAnimator = holder->AddComponent<ui::Animator>();
    engine::Ref<ClanProfile> self(c);
    auto act = [self](void (ClanProfile::*fn)()) {
        return [self, fn] {
            if (self) (self.get()->*fn)();
        };
    };
    B::Button("Close", body, {1, 1}, {-26, -26}, {36, 36}, "", act(&ClanProfile::ShutPanel))->label->SetText("X");
    c->ProfileImage = B::Picture("CardPicture", body, kTop, {0, -80}, {100, 100}, "Picture/Default");
    c->Rank = B::Picture("Rank", body, kTop, {70, -120}, {36, 36}, "Rank/0");
    c->UserName = B::Label("UserName", body, kTop, {0, -155}, {380, 34}, "", 24, B::Accent, true);
    c->Title = B::Label("Role", body, kTop, {0, -188}, {300, 26}, "", 18, B::Dim);
    c->PlayerLevelText = B::Label("Level", body, kTop, {-70, -120}, {60, 30}, "", 20, B::Ink, true);
    c->MedalsParent = B::Rect("Medals", body, kTop, {0, -232}, {380, 40});
    // The order of the colours, gold, silver and bronze in look, sets the index of each template.
    // The colour is captured by value because the templates run long after this loop has ended.
    for (engine::Color col : {engine::Color(0.95f, 0.8f, 0.2f, 1), engine::Color(0.8f, 0.8f, 0.85f, 1),
                              engine::Color(0.8f, 0.5f, 0.25f, 1)})
        c->MedalTemplates.push_back([col](GameObject* p) {
            // The place follows from how many medals the parent already holds: the first goes to x
            // = -170, the fourth to -170 + 90 = -80. At 26 wide and 30 apart, twelve fit into the
            // 380 wide parent; the twelfth, at 160, ends at 173 of 190.
            const float x = -170.0f + 30 * static_cast<float>(p->children().size());
            return B::Picture("Medal", p, kMiddle, {x, 0}, {26, 26}, "Medal", col)->gameObject();
        });
    // The rows of buttons are 50 apart and 40 high, which leaves gaps of 10. The last value is for
    // the loading picture.
    const float y0 = -300, y1 = -350, y2 = -400;
    c->KickButtonClan = B::Button("Kick", body, kTop, {-140, y0}, {120, 40}, "Kick", act(&ClanProfile::KickPlayerFromClan));
    c->Promote = B::Button("Promote", body, kTop, {0, y0}, {120, 40}, "Promote", act(&ClanProfile::PromotePlayer));
    // Takes the same place as Promote, so the card should show one of the two at a time.
    c->Demote = B::Button("Demote", body, kTop, {0, y0}, {120, 40}, "Demote", act(&ClanProfile::DemotePlayer));
    // Opens the question first: CheckLeadership runs here, while TransferLeadershipPlayer is
    // called from the Yes button of the confirmation.
    c->TransferLeadership = B::Button("HandOver", body, kTop, {140, y0}, {120, 40}, "HandOver",
                                      act(&ClanProfile::CheckLeadership));
    c->AddFriendButton = B::Button("AddFriend", body, kTop, {-140, y1}, {120, 40}, "AddFriend",
                                   act(&ClanProfile::SendFriendRequest));
    c->BanButton = B::Button("Ban", body, kTop, {0, y1}, {120, 40}, "Ban", act(&ClanProfile::SendBanRequest));
    c->ChatButton = B::Button("Chat", body, kTop, {140, y1}, {120, 40}, "Chat", act(&ClanProfile::OpenPrivateChat));
    c->ChatLock = B::Picture("Lock", c->ChatButton->gameObject(), {1, 1}, {-6, -6}, {16, 16}, "Lock")->gameObject();
    c->Loading = B::Picture("Loading", body, kTop, {0, y2}, {40, 40}, "Picture/Loading")->gameObject();
    GameObject* confirm = B::Panel("LeadershipConfirmation", body, kBottom, {0, 70}, {420, 120}, B::RowFill);
    B::Phrase("Text", confirm, kTop, {0, -30}, {400, 44}, "HandOverConfirmation", 17);
    B::Button("Yes", confirm, kBottom, {-70, 28}, {110, 36}, "Yes", act(&ClanProfile::TransferLeadershipPlayer));
    engine::Ref<GameObject> confirming(confirm);
    B::Button("No", confirm, kBottom, {70, 28}, {110, 36}, "No", [confirming] {
        if (confirming) confirming->SetActive(false);
    });
    confirm->SetActive(false);
    c->LeadershipConfirmation = confirm;
    // The action buttons start hidden, so none can be pressed before ClanProfile shows those that
    // apply. The loop goes over the addresses of the component's fields, so a new action button
    // has to be added to this list as well.
    for (auto* b : {&c->KickButtonClan, &c->Promote, &c->Demote, &c->TransferLeadership, &c->AddFriendButton,
                    &c->BanButton, &c->ChatButton})
        (*b)->gameObject()->SetActive(false);
    // Content is hidden while the holder is switched on next, so the component is enabled without
    // the card being seen.
    body->SetActive(false);
    holder->SetActive(true);
    return c;
}

ClanDetail* SocialScene::BuildClanDetail(GameObject* parent, const SocialDialogs& dialogs,
                                         const SocialSceneOptions& options) {
    GameObject* go = B::Rect("ClanDetail", parent, kMiddle, {0, 30}, {620, 660});
    go->SetActive(false);
    auto* d = go->AddComponent<ClanDetail>();
    d->Translator = options.translator;
    d->ErrorDialog = dialogs.error;
    d->RoomListPanel = options.roomListPanel;
    GameObject* body = B::Panel("DetailPanel", go, kMiddle, {0, 0}, {620, 660}, {0.11f, 0.13f, 0.19f, 1});
    d->DetailPanel = body;
    // The details are hidden separately from the outer object, so the component can be enabled and
    // loading before there is something to show.
    body->SetActive(false);
    engine::Ref<ClanDetail> self(d);
    engine::Ref<GameObject> view(go);
    B::Button("Close", body, {1, 1}, {-26, -26}, {36, 36}, "", [view] {
        // Switches off the outer object, which also disables ClanDetail, and not just the panel
        // with the details.
        if (view) view->SetActive(false);
    })->label->SetText("X");
    d->GroupName = B::Label("GroupName", body, kTop, {0, -30}, {460, 36}, "", 26, B::Accent, true);
    d->NumberOfMembers = B::Label("NumberOfMembers", body, kTop, {0, -64}, {300, 24}, "", 16, B::Dim);
    d->Description = B::Label("Description", body, kTop, {0, -104}, {560, 50}, "", 16);
    auto* list = B::List("Members", body, kTop, {0, -370}, {600, 420}, 64);
    d->MembersParent = list->gameObject();
    // The same member rows as in the clan panel, so a change to MemberRow shows in both places.
    d->ClanMemberPrefab = [](GameObject* p) { return MemberRow(p, 590); };
    B::Button("Apply", body, kBottom, {0, 30}, {160, 40}, "Apply", [self] {
        if (self) self->ApplyToClan();
    });
    // The spinner hangs from the outer object and not from the detail panel, so it can be shown
    // while the details are still hidden.
    d->LoadingSpinner = B::Picture("Loading", go, kMiddle, {0, 0}, {60, 60}, "Picture/Loading")->gameObject();
    d->LoadingSpinner->SetActive(false);
    return d;
}

// Builds the panels and then settles the drawing order. The closing loop moves its objects to the
// end one after another, so they finish as private chat, disclaimer, error, message, with the
// message dialog on top. A panel added after that loop under the same parent would draw over them.
SocialPanels SocialScene::Build(GameObject* parent, const SocialSceneOptions& options) {
    SocialPanels s;
    s.dialogs = BuildDialogs(parent, options);
    s.friends = BuildFriends(parent, s.dialogs, options, &s.friendsButton);
    s.chat = BuildClanChat(parent, s.dialogs, options, &s.chatButton);
    s.privateChat = BuildPrivateChat(parent, s.dialogs, options);
    s.quickMessages = BuildQuickMessages(parent, s.dialogs, options);
    s.clan = BuildClan(parent, s.dialogs, options, s.chat);
    s.clanDetail = BuildClanDetail(parent, s.dialogs, options);
    s.memberCard = BuildMemberCard(parent, s.dialogs, options, s.clan);
    // The private chat and the dialogs draw above every panel.
    for (GameObject* top : {s.privateChat->gameObject(), s.dialogs.disclaimer->gameObject(), s.dialogs.error->gameObject(),
                            s.dialogs.message->gameObject()})
        top->transform().SetAsLastSibling();
    return s;
}
