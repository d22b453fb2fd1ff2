// The start screen and the lobby drawn off screen: written as pictures, and what they show is
// where the layout puts it, uncovered and translated.
#include "lobby/tests/LobbyRig.h"

#include <filesystem>

#include "core/presentation/Localization.h"
#include "platform/render/OffscreenCanvas.h"

namespace {

using lobbytest::LobbyRig;

class LobbyPictures : public LobbyRig {
protected:
    // One canvas serves the whole test and keeps the layout of its latest drawing. RectOf and the
    // button checks read that layout, so Draw has to come first after a change of screen, or they
    // measure the old one.
    render::OffscreenCanvas canvas{1280, 720};

    void Draw(std::size_t i, const std::string& file) {
        In(i, [&] { canvas.Draw(*P(i).app); });
        const auto path = std::filesystem::path(::testing::TempDir()) / file;
        // A picture that can't be written is a failure but doesn't end the test, so the layout
        // checks that follow still run.
        EXPECT_TRUE(canvas.SavePng(path.string())) << path;
    }
    // Rectangles are in canvas units with y growing upward from the bottom edge. A name that isn't
    // shown is recorded as a failure and gives an empty rectangle, so the test goes on without a
    // null object.
    ui::Rect RectOf(std::size_t i, const std::string& name) {
        engine::GameObject* go = Shown(i, name);
        EXPECT_NE(go, nullptr) << name;
        return go ? canvas.layout()->RectOf(go) : ui::Rect{};
    }
    static bool Inside(const ui::Rect& inner, const ui::Rect& outer) {
        // Half a unit of slack on the four sides absorbs rounding: a left edge at -0.4 still
        // counts as inside a screen that starts at 0, one at -0.6 doesn't.
        return inner.x >= outer.x - 0.5f && inner.y >= outer.y - 0.5f && inner.x + inner.width <= outer.x + outer.width + 0.5f &&
               inner.y + inner.height <= outer.y + outer.height + 0.5f;
    }
    static bool Overlap(const ui::Rect& a, const ui::Rect& b) {
        // The comparisons are strict, so neighbours that merely touch don't overlap: one ending at
        // x 200 and one starting at 200 are apart.
        return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
    }
    // Every shown button (of the pop-up `within`, when named) lies on the screen, takes a press at
    // its middle (nothing covers it) and overlaps no other shown button.
    void ButtonsAreFreeAndApart(engine::GameObject* within = nullptr) {
        // Must match the size the canvas was made with, or buttons near the edges are judged
        // wrongly.
        const ui::Rect screen{0, 0, 1280, 720};
        std::vector<std::pair<std::string, ui::Rect>> buttons;
        for (const render::DrawItem& item : canvas.layout()->items()) {
            engine::GameObject* go = item.object;
            if (!go || !go->GetComponent<ui::Button>() || !go->activeInHierarchy()) continue;
            // Without `within` the button counts at once and the walk below is skipped. With it,
            // the walk starts at the button itself and climbs until it meets that pop-up or runs
            // out of parents.
            bool inside = !within;
            for (auto* o = go; o && !inside; o = o->parent()) inside = o == within;
            if (!inside) continue;
            const ui::Rect r = canvas.layout()->RectOf(go);
            EXPECT_TRUE(Inside(r, screen)) << go->name;
            const render::DrawItem* top = canvas.layout()->HitTest(r.center());
            bool mine = false;
            // The item hit may be the button's own label, so its parents are followed up to the
            // button. An object from elsewhere that lies on top never reaches it.
            for (auto* o = top ? top->object : nullptr; o; o = o->parent()) mine = mine || o == go;
            EXPECT_TRUE(mine) << go->name << " is covered by " << (top && top->object ? top->object->name : "nothing");
            // Compares with the buttons found earlier and adds this one afterwards, so a pair is
            // tested once and a button is never held against itself.
            for (const auto& [other, rect] : buttons) EXPECT_FALSE(Overlap(r, rect)) << go->name << " and " << other;
            buttons.emplace_back(go->name, r);
        }
        // Guards against an empty pass: with no button found, the checks in the loop would not
        // have run at all.
        EXPECT_FALSE(buttons.empty());
    }
    // No shown text is a translation key left untranslated.
    void TextsAreTranslated(std::size_t i) {
        In(i, [&] {
            const Localization& words = Localization::Default();
            for (auto* t : engine::GameObject::FindObjectsOfType<ui::Text>())
                for (const auto* list : {&words.Words, &words.Phrases})
                    for (const word& w : *list) {
                        // An entry without a name of its own goes by the name of its key, which is
                        // what an untranslated text would show.
                        const std::string name = w.Name.empty() ? std::string(TranslateKeyName(w.key)) : w.Name;
                        // Entries whose English wording equals their name are left out, because
                        // there a correct text and an untranslated one look the same.
                        if (!name.empty() && t->text == name && w.English != name)
                            ADD_FAILURE() << t->gameObject()->name << " shows the key " << name;
                    }
        });
    }
};

TEST_F(LobbyPictures, TheStartScreenAndTheLobbyShowWhatTheirLayoutPutsWhere) {
    AddApp("first");
    AddApp("second");
    // Waits for both apps, because the second is pressed into the lobby further down and has to be
    // there for the footer to count two players.
    ASSERT_TRUE(RunUntil([&] { return Shown(0, "GameChoice") && Shown(1, "GameChoice"); }));
    Draw(0, "lobby-test-start-screen.png");
    ButtonsAreFreeAndApart();
    TextsAreTranslated(0);
    const ui::Rect title = RectOf(0, "Title");
    const ui::Rect shelem = RectOf(0, "ShelemButton"), hokm = RectOf(0, "HokmButton");
    const ui::Rect code = RectOf(0, "PlayerID");
    // With y growing upward on a canvas 720 high, a bottom edge above 600 puts the title in the
    // top sixth.
    EXPECT_GT(title.y, 600) << "the title at the top";
    EXPECT_LT(shelem.y + shelem.height, 200) << "the game choice at the bottom";
    EXPECT_LT(shelem.x, hokm.x) << "Shelem left of Hokm";
    EXPECT_NEAR(shelem.center().y, hokm.center().y, 0.5f);
    EXPECT_LT(code.x, 200);
    EXPECT_LT(code.y, 60) << "the player's code in the bottom left corner";
    EXPECT_EQ(Shown(0, "PlayerID")->GetComponent<ui::Text>()->text, Gateway(0)->PlayFabID);
    // The button's face is drawn where its rectangle is, lighter than the felt beside it.
    const engine::Color face = canvas.PixelAt(shelem.center());
    // Taken 40 units left of the button's edge at the height of its middle, so the two samples
    // differ in x alone.
    const engine::Color felt = canvas.PixelAt({shelem.x - 40, shelem.center().y});
    // Compares the sums of the three colour channels. The margin of 1 keeps a tiny difference from
    // passing as a visible button face.
    EXPECT_GT(face.r + face.g + face.b, felt.r + felt.g + felt.b + 1);

    for (std::size_t i = 0; i < 2; ++i) ASSERT_TRUE(Press(i, "ShelemButton"));
    ASSERT_TRUE(RunUntil([&] { return InLobby(0) && InLobby(1) && Shown(0, "PlayersOnlineObject"); }));
    // A new guest's welcome bonus is claimed first; its dialog covers the lobby until then.
    ASSERT_NE(Shown(0, "WelcomeReward"), nullptr);
    // The dialog has to go before the drawing, or the buttons it covers would fail the press test.
    ASSERT_TRUE(Press(0, "Claim"));
    ASSERT_TRUE(RunUntil([&] { return !Shown(0, "WelcomeReward"); }, 5));
    RunFor(1);  // the intro fades
    Draw(0, "lobby-test-lobby.png");
    ButtonsAreFreeAndApart();
    TextsAreTranslated(0);
    const ui::Rect header = RectOf(0, "TopPanel"), footer = RectOf(0, "BottomPanel");
    EXPECT_NEAR(header.y + header.height, 720, 0.5f);
    EXPECT_NEAR(footer.y, 0, 0.5f);
    EXPECT_TRUE(Inside(RectOf(0, "UserName"), header));
    // The name is a text and not a button, so the general check never compares it with the
    // buttons. This loop does that on its own.
    for (const render::DrawItem& item : canvas.layout()->items()) {
        if (item.object && item.object->GetComponent<ui::Button>() && item.object->activeInHierarchy()) {
            EXPECT_FALSE(Overlap(canvas.layout()->RectOf(item.object), RectOf(0, "UserName"))) << item.object->name;
        }
    }
    EXPECT_TRUE(Inside(RectOf(0, "PlayersOnline"), footer));
    EXPECT_EQ(Shown(0, "PlayersOnline")->GetComponent<ui::Text>()->text, "2 players online");
    const ui::Rect list = RectOf(0, "TableList");
    // The free strip runs from the footer's top to the header's bottom. With a footer 80 high and
    // a header starting at 640, it would begin at y 80 and be 640 - 0 - 80 = 560 high.
    const ui::Rect between{0, footer.y + footer.height, 1280, header.y - footer.y - footer.height};
    EXPECT_TRUE(Inside(list, between)) << "the table list between the bars";
    for (const char* b : {"ProTableButton", "FriendlyTableButton", "PrivateTableButton", "SoloRoomButton"}) {
        const ui::Rect r = RectOf(0, b);
        EXPECT_TRUE(Inside(r, between)) << b;
        EXPECT_LT(r.x + r.width, list.x) << b << " left of the table list";
    }
    // The larger y is the higher place on the screen.
    EXPECT_GT(RectOf(0, "ProTableButton").y, RectOf(0, "SoloRoomButton").y) << "the table kinds above the offline play";
    EXPECT_EQ(Shown(0, "UserName")->GetComponent<ui::Text>()->text, P(0).client().NickName());

    // The creation panel of a friendly table, once its explanation is closed.
    ASSERT_TRUE(Press(0, "FriendlyTableButton"));
    ASSERT_NE(Shown(0, "FriendlyTableInfo"), nullptr);
    ASSERT_TRUE(Press(0, "OkButton"));
    Frames(1);
    Draw(0, "lobby-test-create.png");
    ButtonsAreFreeAndApart();
    TextsAreTranslated(0);
    const ui::Rect panel = RectOf(0, "ShelemCreateRoomPanel");
    // `between` still comes from the drawing of the lobby, so this also relies on the two bars
    // staying where they were while the panel is open.
    EXPECT_TRUE(Inside(panel, between));
    for (const char* part : {"GameModeRow", "EndScoreRow", "GameSpeedRow", "ScoreTypeRow", "ChatStatusRow",
                             "TableStatusRow", "AllowSpectateRow", "CreateButton", "BackButton"})
        EXPECT_TRUE(Inside(RectOf(0, part), panel)) << part;
    EXPECT_EQ(Shown(0, "CreateButton")->GetComponent<ui::Button>()->Label()->text, "Create table");

    // Inside the table made from it.
    ASSERT_TRUE(Press(0, "CreateButton"));
    // Being in the room and showing its panel are separate conditions, and the drawing needs both.
    ASSERT_TRUE(RunUntil([&] { return P(0).client().InRoom() && Shown(0, "InsideRoomPanel"); }, 10));
    Frames(2);
    Draw(0, "lobby-test-table.png");
    ButtonsAreFreeAndApart();
    TextsAreTranslated(0);
    EXPECT_TRUE(Inside(RectOf(0, "InsideRoomPanel"), between));
    EXPECT_EQ(Shown(0, "RoomName")->GetComponent<ui::Text>()->text, P(0).client().CurrentRoom()->Name);
}

TEST_F(LobbyPictures, TheSettingsPageInBothLanguages) {
    AddApp("first");
    ASSERT_TRUE(RunUntil([&] { return Shown(0, "GameChoice") != nullptr; }));
    ASSERT_TRUE(Press(0, "ShelemButton"));
    ASSERT_TRUE(RunUntil([&] { return InLobby(0) && Shown(0, "WelcomeReward"); }));
    ASSERT_TRUE(Press(0, "Claim"));
    ASSERT_TRUE(RunUntil([&] { return !Shown(0, "WelcomeReward"); }, 5));
    RunFor(1);
    SetLevel(0, 4);
    ASSERT_TRUE(Press(0, "SettingsButton"));
    RunFor(1);
    // The loop variable doesn't set the language, it only labels the pass. The switch happens at
    // the end of a pass, so the order here must follow the flags: English first, then Persian.
    for (const char* language : {"en", "fa"}) {
        SCOPED_TRACE(language);
        Draw(0, std::string("lobby-test-settings-") + language + ".png");
        // Limited to the settings pop-up, so that lobby buttons lying behind it aren't taken for
        // covered ones.
        ButtonsAreFreeAndApart(Shown(0, "SettingPanel"));
        TextsAreTranslated(0);
        const ui::Rect code = RectOf(0, "PlayerID"), copy = RectOf(0, "CopyButton");
        EXPECT_FALSE(Overlap(code, copy));
        ASSERT_TRUE(Press(0, "EditImageButton"));
        RunFor(0.5);
        Draw(0, std::string("lobby-test-settings-picture-") + language + ".png");
        // The pictures open above the settings page, so the check narrows again to this panel.
        ButtonsAreFreeAndApart(Shown(0, "ProfilePicturePanel"));
        TextsAreTranslated(0);
        ASSERT_TRUE(Press(0, "BackButton"));
        // The flag on show is that of the current language, and pressing it changes to the other.
        // Since || stops at the first success, one flag is pressed per pass: the English one
        // first, the Persian one in the second pass.
        ASSERT_TRUE(Press(0, "EnglishFlag") || Press(0, "FarsiFlag"));
        RunFor(0.5);
    }
}

}  // namespace

namespace {

// The account screens in both languages: each panel's parts lie inside it, free and translated.
TEST_F(LobbyPictures, TheAccountScreensInEnglishAndPersian) {
    AddApp("first");
    ToLobby(0);
    // Claims the bonus if it is on screen and goes on if it isn't, so the test holds whether or
    // not the way into the lobby has already dealt with it.
    if (Shown(0, "WelcomeReward")) {
        ASSERT_TRUE(Press(0, "Claim"));
        ASSERT_TRUE(RunUntil([&] { return !Shown(0, "WelcomeReward"); }, 5));
    }
    RunFor(1);
    struct Screen {
        const char* opener;  // a button of the screen before
        const char* panel;
        // An empty list marks a step that only leads on to another screen: it is opened and waited
        // for, but not drawn or checked.
        std::vector<const char*> parts;
    };
    // The rows form one route and their order matters: an opener must be a button of the screen
    // that the row before left open. The route starts from the lobby and ends on RoomListPanel
    // again, which lets the second language walk it from the same place.
    const std::vector<Screen> screens = {
        {"AccountButton", "AccountPanel",
         {"EmailLoginButton", "EmailRegisterButton", "GuestButton", "TransferAccountButton", "AccountBackButton"}},
        {"EmailRegisterButton", "EmailRegistrationPanel", {"REmailInput", "RPassword", "RegisterButton", "RegisterBackButton"}},
        {"RegisterBackButton", "RoomListPanel", {}},
        {"AccountButton", "AccountPanel", {}},
        {"EmailLoginButton", "EmailLoginPanel", {"LEmailInput", "LPassword", "ForgotPasswordButton", "LoginButton", "LoginBackButton"}},
        {"ForgotPasswordButton", "FEmailPanel", {"FEmailInput", "SendRecoveryButton", "RecoveryBackButton"}},
        {"RecoveryBackButton", "EmailLoginPanel", {}},
        {"LoginBackButton", "RoomListPanel", {}},
    };
    for (int language : {1, 2}) {
        // Switched while the lobby's own screen is open, before the route begins, so the account
        // panels are opened with the new language already set.
        In(0, [&] { Localization::Default().UpdateLanguage(language); });
        const std::string tag = language == 1 ? "en" : "fa";
        for (const Screen& s : screens) {
            ASSERT_TRUE(Press(0, s.opener)) << s.opener << " (" << tag << ")";
            ASSERT_TRUE(RunUntil([&] { return Shown(0, s.panel) != nullptr; }, 3)) << s.panel;
            // Half a second more after the panel appears, so that it is drawn at rest.
            RunFor(0.5);
            if (s.parts.empty()) continue;
            Draw(0, std::string("lobby-test-") + s.panel + "-" + tag + ".png");
            // Called without a pop-up, so the whole screen is held to the rule: a button left
            // showing behind an account panel would fail here.
            ButtonsAreFreeAndApart();
            TextsAreTranslated(0);
            const ui::Rect panel = RectOf(0, s.panel);
            for (const char* part : s.parts) EXPECT_TRUE(Inside(RectOf(0, part), panel)) << part << " (" << tag << ")";
        }
    }
}

}  // namespace
