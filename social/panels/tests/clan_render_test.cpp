// The own-clan panel and the member card drawn off screen with Persian and English names, on the
// local services (CARDTABLE_SHOTS names the folder of the pictures, else the temporary folder).
#include "social/panels/tests/PanelsRig.h"

#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>

#include "platform/render/Screenshot.h"
#include "social/panels/ClanApplicationEntry.h"
#include "social/panels/ClanMemberEntry.h"
#include "social/panels/ClanOperations.h"
#include "social/panels/ClanProfile.h"

namespace panelstest {
namespace {

std::filesystem::path ShotDir() {
    const char* env = std::getenv("CARDTABLE_SHOTS");
    auto dir = env ? std::filesystem::path(env) : std::filesystem::temp_directory_path() / "cardtable-social-panels";
    // Creates missing parent folders and accepts a folder that already exists; it throws if it
    // cannot create one.
    std::filesystem::create_directories(dir);
    return dir;
}

// PanelsRig is already a gtest fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class ClanRender : public PanelsRig, public ::testing::WithParamInterface<Language> {
protected:
    std::string Shoot(Player& p, const std::string& name) {
        // The language is part of the name, so the two runs do not overwrite each other:
        // "clan-panel" becomes clan-panel-fa.png or clan-panel-en.png.
        const auto file = ShotDir() / (name + (GetParam() == Language::Farsi ? "-fa.png" : "-en.png"));
        render::ScreenshotOptions o;
        o.frames = 60;
        o.path = file.string();
        EXPECT_TRUE(render::Screenshot::Capture(*p.app, o));
        // Loading the file back shows that it is a readable picture; what it depicts is not
        // compared.
        SDL_Surface* png = IMG_Load(o.path.c_str());
        EXPECT_NE(png, nullptr) << o.path;
        if (png) SDL_FreeSurface(png);
        std::printf("picture: %s\n", o.path.c_str());
        return o.path;
    }
    // Switching off first makes the switch on a real change even when the panel is already open.
    void Reopen(Player& p) {
        On(p, [&] {
            p.panels.clan->gameObject()->SetActive(false);
            p.panels.clan->gameObject()->SetActive(true);
        });
    }
};

TEST_P(ClanRender, ClanPanelAndMemberCard) {
    // Set before the first AddPlayer, which builds the panels with this translator.
    words->CurrentLanguage = GetParam();
    Player& leila = AddPlayer("leila", "لیلا احمدی", {.level = 34, .coins = 6000});
    Player& bob = AddPlayer("bob", "Bob Smith", {.level = 12});
    Player& cyrus = AddPlayer("cyrus", "کوروش", {.level = 21});
    Player& dana = AddPlayer("dana", "Dana", {.level = 7});
    Reopen(leila);
    On(leila, [&] {
        leila.panels.clan->InputName->SetText("شیرهای شیراز");
        leila.panels.clan->InputDescription->SetText("یک کلن دوستانه برای بازیکنان شلم و حکم");
        leila.panels.clan->CreateClan();
    });
    ASSERT_TRUE(RunUntil([&] { return leila.gateway->HasJoinedClan(); }));
    Reopen(leila);
    Settle();
    const std::string code = leila.panels.clan->CurrentClanID->text;
    for (Player* p : {&bob, &cyrus, &dana}) {
        Reopen(*p);
        On(*p, [&] {
            p->panels.clan->ClanID->SetText(code);
            p->panels.clan->ApplyToClan();
        });
    }
    Reopen(leila);
    On(leila, [&] { leila.panels.clan->SetTabFocus(1); });
    // Tab 1 lists the applications, one from each of the three other players.
    ASSERT_TRUE(RunUntil([&] { return Rows<ClanApplicationEntry>(leila.panels.clan->ClanMemberContent).size() == 3; }));
    Step(60);
    auto apps = Rows<ClanApplicationEntry>(leila.panels.clan->ClanMemberContent);
    for (auto* a : apps) On(leila, [&] { a->AcceptApplication(); });
    Settle();
    On(leila, [&] { leila.panels.clan->SetTabFocus(0); });
    // Back on tab 0 the list holds members: Leila and the three just accepted. The frames after it
    // let the rows settle before the picture.
    ASSERT_TRUE(RunUntil([&] { return Rows<ClanMemberEntry>(leila.panels.clan->ClanMemberContent).size() == 4; }));
    Step(90);
    Shoot(leila, "clan-panel");

    ClanMemberEntry* bobRow = nullptr;
    // The row is found by account id, so neither its place in the list nor the name shown matters.
    for (auto* r : Rows<ClanMemberEntry>(leila.panels.clan->ClanMemberContent))
        if (r->MyPlayFabId == bob.id) bobRow = r;
    ASSERT_NE(bobRow, nullptr);
    On(leila, [&] { bobRow->OnProfileClicked(); });
    Settle();
    // Leila leads the clan and Bob is a plain member, so his card offers a promotion.
    EXPECT_TRUE(leila.panels.memberCard->Promote->gameObject()->activeSelf());
    Shoot(leila, "clan-member-card");
}

// Runs the test once per language. The lambda supplies the suffix of the test's name, which gtest
// requires to be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Languages, ClanRender, ::testing::Values(Language::English, Language::Farsi),
                         [](const auto& info) { return info.param == Language::Farsi ? "Farsi" : "English"; });

}  // namespace
}  // namespace panelstest
