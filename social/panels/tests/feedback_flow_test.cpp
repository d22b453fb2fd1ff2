// The picture review and the feedback forms driven through their widgets by apps on one set of
// local services: a picture set by one app, decided by a moderator's app and seen by a third;
// reports reaching the service's outbox with the player's and the game's facts and no secret;
// a chat line and a player reported.
#include "social/panels/tests/PanelsRig.h"

#include "core/diagnostics/LogHandler.h"
#include "core/presentation/ImageManager.h"
#include "economy/ProfileCardScreen.h"
#include "economy/ProfilePanelOperations.h"
#include "platform/backend/FeedbackOutbox.h"
#include "social/panels/AdminOperations.h"
#include "social/panels/CustomFeedback.h"
#include "social/panels/FeedbackForm.h"
#include "social/panels/FeedbackScene.h"
#include "social/panels/MessageEntry.h"
#include "social/panels/ProfilePictureJudge.h"

namespace panelstest {
namespace {

// Opaque 64 by 64 picture: assign fills each byte with 255 and the loop overwrites three of every
// four, so alpha stays 255. The red value lets two players' pictures differ.
ui::TexturePtr Picture(std::uint8_t red) {
    auto t = std::make_shared<ui::Texture>();
    t->width = t->height = 64;
    t->rgba.assign(64 * 64 * 4, 255);
    for (std::size_t i = 0; i < t->rgba.size(); i += 4) t->rgba[i] = red, t->rgba[i + 1] = 40, t->rgba[i + 2] = 40;
    return t;
}

class FeedbackFlow : public PanelsRig {
protected:
    // What one player's app got from FeedbackScene::Install: the panels, and the openers filed
    // under the names Install gave to the callback in Add. Open looks them up by those names.
    struct Screens {
        FeedbackPanels panels;
        std::map<std::string, std::function<void()>> openers;
    };
    // Keyed by the player's address, so Player objects must stay where they are. A std::map also
    // keeps its own entries in place as players are added, which the reference captured in Add
    // depends on.
    std::map<Player*, Screens> screens;

    // Sets up a player's app with the feedback screens in its lobby. With withCard the profile
    // card is built first, before Install runs; the chat and player report test then expects to
    // find a report action on that card.
    Player& Add(const std::string& customId, const std::string& name, PlayerOptions o = {}, bool withCard = false) {
        Player& p = AddPlayer(customId, name, o);
        On(p, [&] {
            if (withCard) ProfileCardScreen::Build(engine::GameObject::Find("Lobby"));
            Screens& s = screens[&p];
            // The callback holds s by reference and writes into the map entry itself, so the entry
            // must outlive any call to it.
            s.panels = FeedbackScene::Install(engine::GameObject::Find("Lobby"),
                                              [&s](const std::string& n, std::function<void()> f) { s.openers[n] = std::move(f); },
                                              {.translator = words.get()});
        });
        return p;
    }
    FeedbackPanels& Panels(Player& p) { return screens[&p].panels; }
    // at() throws for a name that Install did not register, so a misspelled opener stops the test
    // there, where operator[] would add an empty function under that name.
    void Open(Player& p, const std::string& opener) { On(p, [&] { screens[&p].openers.at(opener)(); }); }

    // Looks through hidden dialogs too, so a result does not mean that the dialog is on screen.
    // With several of one name the last one found wins; with none the result is null.
    ui::NotificationDialog* Dialog(Player& p, const char* name) {
        ui::NotificationDialog* out = nullptr;
        On(p, [&] {
            for (auto* d : engine::GameObject::FindObjectsOfType<ui::NotificationDialog>(true))
                if (d->gameObject()->name == name) out = d;
        });
        return out;
    }
    // Gives an empty string both for a missing dialog and for one that is switched off. A match
    // with a non-empty text therefore proves that the dialog is up and what it says.
    std::string Said(Player& p, const char* dialog) {
        ui::NotificationDialog* d = Dialog(p, dialog);
        return d && d->gameObject()->activeSelf() ? d->descriptionText : std::string();
    }
    // Goes through the field's own editing steps, activate, type and deactivate, instead of just
    // setting the text. The old text is cleared first because tests type into the same field
    // twice. The ASSERT leaves this helper, not the test that called it.
    void Type(Player& p, const engine::Ref<ui::InputField>& field, const std::string& text) {
        ASSERT_TRUE(field);
        On(p, [&] {
            field->SetText("");
            field->ActivateInputField();
            field->Type(text);
            field->DeactivateInputField();
        });
    }
    // The first button of that name below root, hidden ones included. Names such as "Reject"
    // repeat from tile to tile, so the choice of root decides which button is meant.
    ui::Button* ButtonIn(engine::GameObject* root, const std::string& name) {
        for (auto* b : root->GetComponentsInChildren<ui::Button>(true))
            if (b->gameObject()->name == name) return b;
        return nullptr;
    }
    // Finding a button is not enough: Click must also return true, which fails the press if the
    // button does not take it.
    void Press(Player& p, engine::GameObject* root, const std::string& name) {
        ui::Button* b = ButtonIn(root, name);
        ASSERT_NE(b, nullptr) << name;
        On(p, [&] { EXPECT_TRUE(b->Click()) << name; });
    }
    // Copies the entries out inside Locked, so callers can check them at leisure without holding
    // the service. Each call gives a fresh copy, and the polling in RunUntil needs that.
    std::vector<backend::FeedbackEntry> Reports() {
        std::vector<backend::FeedbackEntry> out;
        backendService.Locked([&](backend::ServiceCore& core) { out = backend::FeedbackOutbox::Reports(core, false); });
        return out;
    }
    // The report that arrived since the last look.
    backend::Json NewReport() {
        // Marks all listed reports as seen and returns the last new one, so call it after each
        // send: of two that arrived together, one would be lost to the caller. With nothing new
        // the result is a null Json.
        backend::Json found;
        for (const auto& e : Reports())
            if (seen.insert(e.id).second) found = e.report;
        return found;
    }
    // Ids of the reports that NewReport has already passed. insert(...).second is true just the
    // first time an id comes by.
    std::set<std::string> seen;
    // The one report of that category (reports sent within one service second have no order).
    backend::Json ReportOf(const std::string& category) {
        // Stays null until a report matches, and that is how the check below notices a second one.
        // A category without a report gives null.
        backend::Json found;
        for (const auto& e : Reports())
            if (e.report["Category"] == category) {
                EXPECT_TRUE(found.is_null()) << "two reports of " << category;
                found = e.report;
            }
        return found;
    }
    // The lines of the section with that title. A missing section and a section without lines both
    // give an empty list.
    static std::vector<std::string> Lines(const backend::Json& report, const std::string& section) {
        for (const auto& s : report["Sections"])
            if (s["Title"] == section) return s["Lines"].get<std::vector<std::string>>();
        return {};
    }
    // Returns -1 for a missing section. Comparing two sections by this value means something only
    // once both are known to exist, as the checks of their lines show in the outbox test.
    static int SortOrder(const backend::Json& report, const std::string& section) {
        for (const auto& s : report["Sections"])
            if (s["Title"] == section) return s["SortOrder"].get<int>();
        return -1;
    }
    // What the player's app shows for another player's picture: a texture, or the default sprite.
    std::optional<bool> ShowsPicture(Player& p, const std::string& of) {
        // Three outcomes: true for a texture, false for the default sprite, nullopt if neither
        // came in time. The callers compare with a filled optional, so a timeout fails both for an
        // expected picture and for an expected default.
        ui::Image* image = nullptr;
        On(p, [&] {
            image = engine::GameObject::Create("Probe")->AddComponent<ui::Image>();
            ImageManager::Default().UpdateProfilePic(image, of);
        });
        if (!RunUntil([&] { return image->texture || image->sprite == "Picture/Default"; })) return std::nullopt;
        return image->texture != nullptr;
    }
};

TEST_F(FeedbackFlow, APictureIsDecidedByAModeratorAndTheDecisionIsSeenByAnotherApp) {
    Player& sara = Add("sara", "Sara");
    Player& omid = Add("omid", "Omid");
    Player& mod = Add("mod", "Moderator");
    Player& viewer = Add("viewer", "Viewer");
    // The role goes to this one account, so the viewer, who opens the same screen, stands for an
    // ordinary player.
    Admin().SetModerator(mod.id);
    On(sara, [&] { sara.gateway->UploadProfilePicture(Picture(220)); });
    On(omid, [&] { omid.gateway->UploadProfilePicture(Picture(30)); });

    // Not a moderator: the service refuses the list and the grid stays empty.
    Open(viewer, "PictureReview");
    // A fixed wait, because there is no event to wait for when the list is expected to stay empty.
    Step(60);
    EXPECT_TRUE(Rows<ProfilePictureJudge>(Panels(viewer).review->PictureParent.get()).empty());
    // Nor does it take a rejection from that account: Sara's picture stays.
    On(viewer, [&] { Panels(viewer).review->Decide(sara.id, "R"); });

    Open(mod, "PictureReview");
    AdminOperations* review = Panels(mod).review;
    // Two tiles also show that the viewer's "R" had no effect: a decided picture leaves the list,
    // so Sara's would be missing here.
    ASSERT_TRUE(RunUntil([&] { return Rows<ProfilePictureJudge>(review->PictureParent.get()).size() == 2; }));
    EXPECT_TRUE(Shown(review->Ready));
    EXPECT_EQ(review->TotalCountOfPictures, 2);
    // Gives the tiles time to become Visible before the loop expects it of each.
    Step(30);
    ProfilePictureJudge* saraTile = nullptr;
    ProfilePictureJudge* omidTile = nullptr;
    // The order of the tiles is not relied on. Whatever is not Sara's lands in omidTile, and the
    // name check after the loop confirms that it is his.
    for (auto* t : Rows<ProfilePictureJudge>(review->PictureParent.get())) {
        EXPECT_TRUE(t->Visible) << "a tile in view loads its picture";
        (t->PlayfabID == sara.id ? saraTile : omidTile) = t;
    }
    ASSERT_TRUE(saraTile && omidTile);
    EXPECT_EQ(omidTile->gameObject()->name, "Omid");

    // Sara's picture large, then accepted with the detail view's button; Omid's rejected on its tile.
    Press(mod, saraTile->gameObject(), "Picture");
    EXPECT_TRUE(Shown(review->ProfilePictureDetailView));
    EXPECT_EQ(review->CurrentPlayfabID, sara.id);
    // Accept comes with a delay: hidden right after the large view opens, shown 61 steps later.
    // The test has to wait before it can press it.
    EXPECT_FALSE(Shown(review->AcceptButton));
    Step(61);
    ASSERT_TRUE(Shown(review->AcceptButton));
    Press(mod, review->gameObject(), "Accept");
    // The search starts at Omid's tile, so it finds his "Reject" and not the one on another tile.
    Press(mod, omidTile->gameObject(), "Reject");
    Step(30);

    EXPECT_EQ(ShowsPicture(viewer, sara.id), std::optional<bool>(true));
    EXPECT_EQ(ShowsPicture(viewer, omid.id), std::optional<bool>(false));
    // Decided pictures leave the list.
    On(mod, [&] { review->GetAllProfilePictures(); });
    Step(30);
    EXPECT_EQ(review->TotalCountOfPictures, 0);
}

TEST_F(FeedbackFlow, AcceptAllDecidesTheListedPicturesAndReloads) {
    Player& mod = Add("mod", "Moderator");
    Admin().SetModerator(mod.id);
    std::vector<Player*> setters;
    for (const char* n : {"Ali", "Bita", "Cyrus"}) {
        Player& p = Add(n, n);
        On(p, [&] { p.gateway->UploadProfilePicture(Picture(100)); });
        setters.push_back(&p);
    }
    Open(mod, "PictureReview");
    AdminOperations* review = Panels(mod).review;
    ASSERT_TRUE(RunUntil([&] { return review->TotalCountOfPictures == 3; }));
    Press(mod, review->gameObject(), "AcceptAll");
    // The counter names the decision in progress, so it reads "1/3" straight after the press. The
    // decisions are spaced out: 70 steps later it is at the second, not at the end.
    EXPECT_EQ(review->Count->text, "1/3");
    Step(70);
    EXPECT_EQ(review->Count->text, "2/3");
    // Waits for the text of an empty list, which replaces the "n/3" form once the reload after the
    // third decision is in.
    ASSERT_TRUE(RunUntil([&] { return review->Count->text == "0"; }, 10)) << "no reload after the last decision";
    // The reload lists the decided players at their new value and makes no tile for them.
    EXPECT_EQ(review->ProfilePictureResults.size(), 3u);
    EXPECT_EQ(review->TotalCountOfPictures, 0);
    EXPECT_TRUE(Rows<ProfilePictureJudge>(review->PictureParent.get()).empty());
    for (Player* p : setters) {
        // Stands for a player without a row, so the 0 expected below must be a stored value and
        // cannot come from a missing one.
        long long value = -1;
        backendService.Locked([&](backend::ServiceCore& core) {
            value = core.store().QueryInt("SELECT value FROM statistics WHERE player = ? AND name = 'ProfilePictureRequest'", {p->id}).value_or(-1);
        });
        EXPECT_EQ(value, 0) << p->id;
    }
}

TEST_F(FeedbackFlow, AReportReachesTheOutboxWithTheFactsAndWithoutSecrets) {
    // Set before the report is sent, since the mail checked at the end of the test goes to this
    // address.
    Admin().SetSetting("feedback_mail", "maker@cardtable.test");
    Player& p = Add("reza", "Reza", {.level = 14, .coins = 750});
    On(p, [&] {
        engine::GameObject::Create("LogHandler")->AddComponent<LogHandler>();
    });
    On(p, [&] {
        // The first two lines plant an e-mail address, a password and the live session ticket. The
        // third is harmless and proves at the end that the log was attached with ordinary lines
        // still in it.
        engine::Debug::Log("Signed in as reza@mail.example.com with password=hunter22");
        engine::Debug::Log("Ticket " + p.gateway->SessionTicket + " renewed");
        engine::Debug::Log("Table joined");
    });
    CustomFeedback* form = Panels(p).feedback;
    Open(p, "Feedback");
    ASSERT_TRUE(form->MyFeedbackForm->IsOpen());
    // One character short of the least length: refused, nothing sent.
    Type(p, form->Details, "Too short");
    Press(p, form->gameObject(), "Send");
    EXPECT_EQ(Said(p, "ErrorDialog"), "Your name must be at least 10 characters long.");
    EXPECT_TRUE(Reports().empty());

    // Long enough to be sent, and it carries 16 digits in four groups. The Form line checked below
    // must show them as a single "[number]" with the rest of the sentence unchanged.
    Type(p, form->Details, "Cards froze after the third trick; my card 6037 9918 1234 5678");
    Press(p, form->gameObject(), "Send");
    ASSERT_TRUE(RunUntil([&] { return !Reports().empty(); }));
    // A report in the outbox shows that the service has it, not that the app has its answer. The
    // dialog and the closed form are checked after this.
    Settle();
    EXPECT_EQ(Said(p, "MessageDialog"), words->Translate("FeedbackSent"));
    EXPECT_FALSE(form->MyFeedbackForm->IsOpen());

    // Copied because Reports() returns a temporary; r below refers into this copy for the rest of
    // the test.
    const backend::FeedbackEntry kept = Reports().at(0);
    EXPECT_EQ(kept.player, p.id);
    const backend::Json& r = kept.report;
    EXPECT_EQ(r["Title"], "Reza");
    EXPECT_EQ(r["Category"], "Bug");
    EXPECT_EQ(r["CategoryId"], "1");
    EXPECT_EQ(Lines(r, "Reporter Info"), (std::vector<std::string>{"Name: Reza", "PlayFabID: " + p.id, "Email: "}));
    const auto data = Lines(r, "Player Data");
    ASSERT_EQ(data.size(), 7u);
    EXPECT_EQ(data[1], "ShelemLevel: 14");
    EXPECT_EQ(data[2], "ShelemTier: Hematite");
    EXPECT_EQ(data[6], "Coin: 750");
    EXPECT_EQ(Lines(r, "Game Info").size(), 1u);
    EXPECT_EQ(SortOrder(r, "Player Data"), SortOrder(r, "Reporter Info"));
    EXPECT_EQ(Lines(r, "Form"), std::vector<std::string>{"Details: Cards froze after the third trick; my card [number]"});
    ASSERT_EQ(r["Attachments"].size(), 1u);
    EXPECT_EQ(r["Attachments"][0]["Name"], "log.txt");
    const std::string log = r["Attachments"][0]["Text"];
    EXPECT_NE(log.find("Table joined"), std::string::npos);
    // Searches the dump of the whole report, so a secret that turned up in any section would fail
    // as well as one in the log.
    for (const std::string& secret : {std::string("reza@mail.example.com"), std::string("hunter22"), p.gateway->SessionTicket})
        EXPECT_EQ(r.dump().find(secret), std::string::npos) << secret;
    // Mailed to the maker's address by the outbox.
    const auto mails = Admin().Outbox(true);
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].to, "maker@cardtable.test");
    EXPECT_NE(mails[0].body.find("Player Data"), std::string::npos);
}

TEST_F(FeedbackFlow, CoinAndRecoveryFormsCheckTheirFields) {
    Player& p = Add("reza", "Reza");
    CustomFeedback* coin = Panels(p).coin;
    Open(p, "CoinFeedback");
    // Three digits are refused with an error. The full number that follows replaces them, because
    // Type clears the field.
    Type(p, coin->BankNumber, "603");
    Press(p, coin->gameObject(), "Send");
    EXPECT_EQ(Said(p, "ErrorDialog"), words->Translate("ErrorFroushgahTitle"));
    Type(p, coin->BankNumber, "6037991812345678");
    Press(p, coin->gameObject(), "Send");
    ASSERT_TRUE(RunUntil([&] { return Reports().size() == 1; }));
    // A bank number keeps its last four digits, unlike a number in the free text: 6037991812345678
    // has 16, so 12 stars come before 5678.
    EXPECT_EQ(Lines(ReportOf("Coin"), "Form")[0], "BankNumber: ************5678");

    CustomFeedback* recovery = Panels(p).recovery;
    Open(p, "RecoveryFeedback");
    Type(p, recovery->Name, "OldReza");
    Type(p, recovery->LevelShelem, "31");
    Type(p, recovery->Device, "Galaxy A52");
    Press(p, recovery->gameObject(), "Send");
    // LevelHokm is still empty, so three of the four required fields are filled. Details does not
    // count among them: the report accepted at the end has it empty.
    EXPECT_EQ(Said(p, "ErrorDialog"), "Please fill in all 4 fields.");
    Type(p, recovery->LevelHokm, "12");
    // With all four fields filled the name is checked next. This is the player's present name,
    // which the recovery form refuses.
    Type(p, recovery->Name, "Reza");
    Press(p, recovery->gameObject(), "Send");
    EXPECT_EQ(Said(p, "ErrorDialog"), words->Translate("RecoveryIncorrectName"));
    // Still just the coin report: neither refused attempt sent anything.
    EXPECT_EQ(Reports().size(), 1u);
    Type(p, recovery->Name, "OldReza");
    Press(p, recovery->gameObject(), "Send");
    ASSERT_TRUE(RunUntil([&] { return Reports().size() == 2; }));
    EXPECT_EQ(Lines(ReportOf("Recovery"), "Form"),
              (std::vector<std::string>{"Name: OldReza", "ShelemLevel: 31", "HokmLevel: 12", "Device: Galaxy A52", "Details: "}));
}

TEST_F(FeedbackFlow, AChatLineAndAPlayerAreReported) {
    Player& p = Add("reza", "Reza", {}, true);
    // A clan line's report button hands the line to the form on "ReportChat".
    On(p, [&] {
        // A line put together by hand with the two things the report shows, the sender's id and
        // the text. Both must be set before ReportMessage hands them over.
        auto* go = engine::GameObject::Create("Line");
        auto* line = go->AddComponent<MessageEntry>();
        line->PlayFabID = "BADPLAYER0000001";
        line->LTRText = engine::Ref<ui::Text>(go->AddComponent<ui::Text>());
        line->LTRText->SetText("an insult, mail me at bad@mail.example.com");
        line->ReportMessage();
    });
    CustomFeedback* chat = Panels(p).reportChat;
    ASSERT_TRUE(chat->MyFeedbackForm->IsOpen());
    Press(p, chat->gameObject(), "Send");
    ASSERT_TRUE(RunUntil([&] { return Reports().size() == 1; }));
    backend::Json r = NewReport();
    EXPECT_EQ(r["Category"], "ReportChat");
    EXPECT_EQ(SortOrder(r, "Chat Info"), 4);
    EXPECT_EQ(Lines(r, "Chat Info"),
              (std::vector<std::string>{"Reported player : BADPLAYER0000001", "Text : an insult, mail me at [email]"}));

    // Reported, then closed without sending: the next report from the form names no one.
    On(p, [&] {
        // Names a player as a report button would, then closes the form. The form is next shown
        // without naming anyone, so a name in that report could only be left over from here.
        chat->SetInappropriatePlayer("OTHER", "text");
        chat->ShowForm();
    });
    Press(p, chat->gameObject(), "Close");
    Open(p, "Feedback");
    On(p, [&] { chat->ShowForm(); });
    Press(p, chat->gameObject(), "Send");
    ASSERT_TRUE(RunUntil([&] { return Reports().size() == 2; }));
    EXPECT_TRUE(Lines(NewReport(), "Chat Info").empty());

    // The profile card's report step opens the player report with the player named.
    economy::ProfilePanelOperations* card = nullptr;
    // The search includes hidden objects, so the card need not be open. Its action is then called
    // directly with an id and a name.
    On(p, [&] { card = engine::GameObject::FindObjectOfType<economy::ProfilePanelOperations>(true); });
    ASSERT_TRUE(card && card->actions.ReportPlayer);
    On(p, [&] { card->actions.ReportPlayer("TARGET0000000001", "Troll"); });
    CustomFeedback* player = Panels(p).reportPlayer;
    ASSERT_TRUE(player->MyFeedbackForm->IsOpen());
    Press(p, player->gameObject(), "Send");
    ASSERT_TRUE(RunUntil([&] { return Reports().size() == 3; }));
    // A player report uses the same section as a chat report, with the player's name where the
    // chat text would be.
    EXPECT_EQ(Lines(NewReport(), "Chat Info"),
              (std::vector<std::string>{"Reported player : TARGET0000000001", "Text : Troll"}));
}

}  // namespace
}  // namespace panelstest
