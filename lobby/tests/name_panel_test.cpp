// The first-name pop-up: the name filter, and a rename through the panel's widgets on the local
// backend.
#include <gtest/gtest.h>

#include <string>

#include "backend/TextFormat.h"
#include "core/presentation/Localization.h"
#include "core/presentation/TranslateKey.h"
#include "lobby/NamePanel.h"
#include "lobby/NameValidator.h"
#include "lobby/tests/LobbyRig.h"
#include "platform/render/OffscreenCanvas.h"

#include <filesystem>

namespace {

// Types `text` character by character through the filter, as a field does; returns what stays.
std::string TypeThrough(const std::u32string& text) {
    std::string kept;
    // Nothing here moves the caret, yet it must equal the kept length at the end: Validate takes
    // it by reference and has to advance it by one for an accepted character and leave it alone
    // for a refused one.
    int caret = 0;
    for (char32_t c : text) {
        const char32_t r = NameValidator::Validate(kept, caret, c);
        // A zero character is the filter's refusal. Appending it would put a NUL into the kept
        // text and throw off the caret check below.
        if (r == U'\0') continue;
        kept += static_cast<char>(r);  // only ASCII gets through
    }
    EXPECT_EQ(caret, static_cast<int>(kept.size()));
    return kept;
}

TEST(NameValidatorTest, FiltersTypedNames) {
    struct Case {
        const char* what;
        std::u32string typed;
        std::string kept;
    };
    // The limit is 20: the first row types 21 letters, a to u, and loses the last. In the mixed
    // row the three Persian letters go but the spaces on both sides of them stay, hence the double
    // space in "Ali  Reza".
    const Case cases[] = {
        {"one over the limit", U"abcdefghijklmnopqrstu", "abcdefghijklmnopqrst"},
        {"exactly the limit", U"Player_1234-abcd efg", "Player_1234-abcd efg"},
        {"empty", U"", ""},
        {"mixed Persian and English", U"Ali \u0639\u0644\u06cc Reza", "Ali  Reza"},
        {"forbidden characters", U"a.b@c!d#e$f%g&h*i(j)k+l=m/n\\o\"p'q<r>s,t;u:v?w~x`y|z\tZ", "abcdefghijklmnopqrstu"},
    };
    for (const Case& c : cases) {
        // The last row lists 21 letters, a to u, so this cut brings its expectation down to a to
        // t. The other rows already fit and pass through unchanged.
        std::string expected = c.kept.substr(0, NameValidator::MaxLength);
        EXPECT_EQ(TypeThrough(c.typed), expected) << c.what;
    }
}

TEST(NameValidatorTest, AFullFieldTakesNothingMore) {
    const std::string full(NameValidator::MaxLength, 'a');
    EXPECT_EQ(NameValidator::Validate(full, U'b'), U'\0');
    // The same letter passes with one place free, so the refusal above came from the length and
    // not from the character.
    EXPECT_EQ(NameValidator::Validate(full.substr(1), U'b'), U'b');
    // A field that already holds Persian text counts characters, not bytes.
    std::string persian;
    // The letter takes two bytes in UTF-8, so 19 of them are 38 bytes. A filter that measured
    // bytes would find the field full and refuse the x.
    for (int i = 0; i < NameValidator::MaxLength - 1; ++i) persian += "\u0639";
    EXPECT_EQ(NameValidator::Validate(persian, U'x'), U'x');
}

class NamePanelTest : public lobbytest::LobbyRig {
protected:
    // Opens the panel through the lobby and takes one step before looking for it. The result is
    // null when the panel isn't shown, so callers assert on it before use.
    NamePanel* Open(std::size_t i) {
        EXPECT_TRUE(In(i, [&] { return Lobby(i)->OpenPanel("NamePanel"); }));
        Step();
        engine::GameObject* go = Shown(i, "NamePanel");
        return go ? go->GetComponent<NamePanel>() : nullptr;
    }
    // Clears the field and types into it as the player would.
    void TypeName(std::size_t i, NamePanel* panel, const std::string& name) {
        In(i, [&] {
            ui::InputField* f = panel->UserName.get();
            // Empties the field first, because Type adds to what is there and the panel opens with
            // the current name filled in. The new name is typed rather than set, so that the
            // character filter takes part.
            f->SetText("");
            f->ActivateInputField();
            f->Type(name);
            f->DeactivateInputField(true);
        });
    }
    // An absent or closed dialog reads as "", which the tests use for "no error". Without the isOn
    // check, the text of a message already closed could pass for one on screen.
    std::string Dialog(NamePanel* panel) {
        return panel->ErrorDialog && panel->ErrorDialog->isOn() ? panel->ErrorDialog->descriptionText : "";
    }
};

TEST_F(NamePanelTest, RenamesOnceForFreeAndTheServiceKeepsTheName) {
    AddApp("player0");
    ToLobby(0);
    NamePanel* panel = Open(0);
    ASSERT_NE(panel, nullptr);
    const std::string id = In(0, [&] { return Gateway(0)->PlayFabID; });
    // Taken before the rename and compared at the end: an equal balance is what proves the first
    // rename cost nothing.
    const auto before = Admin().Balance(id);
    EXPECT_EQ(In(0, [&] { return panel->UserName->text(); }).rfind("Player ", 0), 0u);

    int accepted = 0;
    In(0, [&] { Gateway(0)->NameUpdateCallBack.Add([&](const std::string&) { ++accepted; }); });
    // Typed with spaces round it and a character the filter drops.
    TypeName(0, panel, "  Darya.Kian  ");
    // The filter drops the dot at once but lets the outer spaces stand. They are trimmed later, on
    // the way to the service, which ends up holding "DaryaKian".
    EXPECT_EQ(In(0, [&] { return panel->UserName->text(); }), "  DaryaKian  ");
    ASSERT_TRUE(Press(0, "ChangeNameButton"));
    ASSERT_TRUE(RunUntil([&] { return accepted > 0; }));
    // Runs on a little after the first callback, so that a second one would show up in the count.
    Step(5);

    EXPECT_EQ(accepted, 1);
    EXPECT_EQ(Admin().FindPlayer("DaryaKian"), id);
    EXPECT_EQ(In(0, [&] { return Gateway(0)->NickName; }), "DaryaKian");
    EXPECT_EQ(Shown(0, "NameUpdateContent"), nullptr);
    EXPECT_EQ(Admin().Balance(id), before);
    EXPECT_EQ(Dialog(panel), "");
}

TEST_F(NamePanelTest, ShortOrTakenNamesStayOnThePanel) {
    AllToLobby(2);
    NamePanel* first = Open(0);
    ASSERT_NE(first, nullptr);
    TypeName(0, first, "Shahrzad");
    ASSERT_TRUE(Press(0, "ChangeNameButton"));
    // Waits until the service itself knows the name. Otherwise the second player's attempt could
    // arrive while it was still free.
    ASSERT_TRUE(RunUntil([&] { return Admin().FindPlayer("Shahrzad") != ""; }));

    NamePanel* second = Open(1);
    ASSERT_NE(second, nullptr);
    // Five letters once trimmed: refused before the service is asked.
    TypeName(1, second, "  Sara  ");
    // With its spaces the text has eight characters, and "Sara" alone has four. Only a count taken
    // after trimming falls below the minimum of 6.
    ASSERT_TRUE(Press(1, "ChangeNameButton"));
    const std::string tooShort = In(1, [] {
        return TextFormat::Format(Localization::Default().Translate(TranslateKey::ErrorMinimumNameLength), {"6"});
    });
    // Read straight after the press with no waiting, so the refusal has to come from the panel and
    // not from an answer of the service.
    EXPECT_EQ(Dialog(second), tooShort);

    // The first player's name in lower case: names that differ in case alone count as the same,
    // and the lookup below finds the first player by this spelling too.
    TypeName(1, second, "shahrzad");
    ASSERT_TRUE(Press(1, "ChangeNameButton"));
    const std::string taken = In(1, [] { return Localization::Default().Translate(TranslateKey::ErrorNicknameTaken); });
    // Waits for this exact text and not just for a dialog, since the message about the length may
    // still be on screen from the attempt before.
    ASSERT_TRUE(RunUntil([&] { return Dialog(second) == taken; }));
    EXPECT_EQ(Admin().FindPlayer("shahrzad"), In(0, [&] { return Gateway(0)->PlayFabID; }));
    EXPECT_NE(Shown(1, "NameUpdateContent"), nullptr);
}

TEST_F(NamePanelTest, DrawsOverTheLobby) {
    AddApp("player0");
    ToLobby(0);
    ASSERT_NE(Open(0), nullptr);
    Frames(1);
    render::OffscreenCanvas canvas{1280, 720};
    In(0, [&] { canvas.Draw(*P(0).app); });
    const auto path = std::filesystem::path(::testing::TempDir()) / "lobby-test-name-panel.png";
    ASSERT_TRUE(canvas.SavePng(path.string()));
    // The confirm button takes a press at its middle: nothing covers it.
    const ui::Rect r = canvas.layout()->RectOf(Shown(0, "ChangeNameButton"));
    const render::DrawItem* top = canvas.layout()->HitTest(r.center());
    bool mine = false;
    // The topmost item at that point may be a child of the button, such as its label, so the walk
    // goes up through the parents. With nothing hit the loop doesn't run and the check fails.
    for (auto* o = top ? top->object : nullptr; o; o = o->parent()) mine = mine || o->name == "ChangeNameButton";
    EXPECT_TRUE(mine);
}

}  // namespace
