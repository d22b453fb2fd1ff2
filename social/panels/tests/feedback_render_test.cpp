// The feedback forms and the picture review drawn off screen in English and Persian; the pictures
// are kept for a look (CARDTABLE_SHOTS names the folder, else the temporary folder), and what they
// show lies on the screen, apart and translated.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "core/presentation/ImageManager.h"
#include "core/presentation/Localization.h"
#include "core/util/Utils.h"
#include "platform/engine/Engine.h"
#include "platform/render/OffscreenCanvas.h"
#include "platform/ui/UI.h"
#include "platform/ui/layout/RectBuilder.h"
#include "social/panels/AdminOperations.h"
#include "social/panels/CustomFeedback.h"
#include "social/panels/FeedbackForm.h"
#include "social/panels/FeedbackScene.h"
#include "social/panels/ProfilePictureJudge.h"
#include "social/tests/HubFixture.h"

namespace {

// Creates the folder with its parents if need be; one that already exists is fine, and a failure
// throws and so fails the test.
std::filesystem::path ShotDir() {
    const char* env = std::getenv("CARDTABLE_SHOTS");
    auto dir = env ? std::filesystem::path(env) : std::filesystem::temp_directory_path() / "cardtable-social-panels";
    std::filesystem::create_directories(dir);
    return dir;
}

// A simple portrait in the given colour on a pale ground: a disc of radius 8 around (16, 13) for
// the head, and below it rows 23 to 31 of columns 6 to 26 for the shoulders.
ui::TexturePtr Face(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    auto t = std::make_shared<ui::Texture>();
    t->width = t->height = 32;
    t->rgba.resize(32 * 32 * 4);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // Four bytes a pixel, row by row: x = 1, y = 2 starts at byte (2 * 32 + 1) * 4 = 260.
            std::uint8_t* p = &t->rgba[static_cast<std::size_t>(y * 32 + x) * 4];
            const bool inner = (x - 16) * (x - 16) + (y - 13) * (y - 13) < 64 || (y > 22 && std::abs(x - 16) < 11);
            p[0] = inner ? r : 235, p[1] = inner ? g : 235, p[2] = inner ? b : 240, p[3] = 255;
        }
    return t;
}

// One app without a service behind it: the panels talk to the fake gateway. The parameter is the
// language, so each test draws its screen once in English and once in Persian.
class FeedbackRender : public ::testing::TestWithParam<Language> {
protected:
    engine::App app{{.name = "render", .echoLog = false}};
    std::shared_ptr<Localization> words = std::make_shared<Localization>();
    hubtest::FakeGateway gateway;
    FeedbackPanels panels;
    // The same size as the lobby in SetUp and the screen rectangle in Shoot; change the three
    // together.
    render::OffscreenCanvas canvas{1280, 720};

    void SetUp() override {
        engine::App::Scope s(app);
        PlayFabOperation::instance() = &gateway;
        Utils::AppVersion() = "Shelem-1";
        // Table, language and default come before Build, so the widgets are made with the chosen
        // language in place. The panels get a plain pointer to words, which the fixture keeps
        // alive.
        words->LoadFromFile(Localization::DefaultTablePath());
        words->CurrentLanguage = GetParam();
        Localization::SetDefault(words);
        engine::GameObject* lobby = ui::CreateRect("Lobby", nullptr, {0.5f, 0.5f}, {0, 0}, {1280, 720});
        panels = FeedbackScene::Build(lobby, {.translator = words.get()});
    }
    void TearDown() override {
        engine::App::Scope s(app);
        // The gateway is declared after the app and so destroyed before it. Clearing the pointer
        // here keeps it from dangling in between.
        PlayFabOperation::instance() = nullptr;
    }
    // Keeps the two languages' pictures of one screen from overwriting each other.
    std::string Suffix() const { return GetParam() == Language::Farsi ? "-fa.png" : "-en.png"; }

    // Draws the app as it stands and checks it: every shown button on the screen, uncovered at
    // its middle and apart from the others; every shown text inside the screen and translated.
    void Shoot(const std::string& name) {
        engine::App::Scope s(app);
        // The tick takes up what the test has just changed, and Draw must follow it before the
        // layout is read, because all the checks below use that layout.
        app.tick(1.0f / 60);
        canvas.Draw(app);
        const auto file = ShotDir() / (name + Suffix());
        EXPECT_TRUE(canvas.SavePng(file.string())) << file;
        std::printf("picture: %s\n", file.string().c_str());
        const ui::Rect screen{0, 0, 1280, 720};
        // Allows half a pixel on each side for rounding: an edge at -0.4 passes, one at -0.6 does
        // not.
        auto inside = [](const ui::Rect& in, const ui::Rect& out) {
            return in.x >= out.x - 0.5f && in.y >= out.y - 0.5f && in.x + in.width <= out.x + out.width + 0.5f &&
                   in.y + in.height <= out.y + out.height + 0.5f;
        };
        std::vector<std::pair<std::string, ui::Rect>> buttons;
        for (const render::DrawItem& item : canvas.layout()->items()) {
            engine::GameObject* go = item.object;
            if (!go || !go->activeInHierarchy()) continue;
            const ui::Rect r = canvas.layout()->RectOf(go);
            if (auto* t = go->GetComponent<ui::Text>(); t && !t->text.empty()) {
                EXPECT_TRUE(inside(r, screen)) << go->name;
                for (const auto* list : {&words->Words, &words->Phrases})
                    for (const word& w : *list) {
                        // Where the translation equals the key, a correct text cannot be told from
                        // an untranslated one, so such words are passed over.
                        if (words->Translate(w) == w.Name) continue;
                        EXPECT_NE(t->text, w.Name) << go->name << " shows a key";
                    }
            }
            if (!go->GetComponent<ui::Button>()) continue;
            EXPECT_TRUE(inside(r, screen)) << go->name;
            const render::DrawItem* top = canvas.layout()->HitTest(r.center());
            bool mine = false;
            // The topmost item at the middle may be the button's own label or icon, so its parents
            // are followed upward; meeting the button on the way counts as uncovered. No item at
            // all counts as covered.
            for (auto* o = top ? top->object : nullptr; o; o = o->parent()) mine = mine || o == go;
            EXPECT_TRUE(mine) << go->name << " is covered by " << (top && top->object ? top->object->name : "nothing");
            // Compares with the buttons met earlier and adds this one afterwards, so each pair is
            // checked once and no button against itself. Touching edges are allowed: 0 to 100
            // beside 100 to 200 is no overlap.
            for (const auto& [other, rect] : buttons)
                EXPECT_FALSE(r.x < rect.x + rect.width && rect.x < r.x + r.width && r.y < rect.y + rect.height &&
                             rect.y < r.y + r.height)
                    << go->name << " and " << other;
            buttons.emplace_back(go->name, r);
        }
        // Without this a blank screen would pass, as the loop would have nothing to check.
        EXPECT_FALSE(buttons.empty());
    }
};

TEST_P(FeedbackRender, RecoveryFormWithItsFields) {
    {
        // The block ends this scope before Shoot opens its own. One field is left empty, and a
        // Persian name stands beside a Latin device name in both languages.
        engine::App::Scope s(app);
        panels.recovery->ShowForm();
        panels.recovery->Name->SetText("آرش کمانگیر");
        panels.recovery->LevelShelem->SetText("31");
        panels.recovery->Device->SetText("Galaxy A52");
    }
    Shoot("feedback-recovery");
}

TEST_P(FeedbackRender, CoinFormWithAnError) {
    {
        engine::App::Scope s(app);
        panels.coin->ShowForm();
        // Too short a number, so Submit brings up the error that the picture is meant to show.
        panels.coin->BankNumber->SetText("603");
        panels.coin->Submit();
    }
    Shoot("feedback-coin-error");
}

TEST_P(FeedbackRender, PictureReviewWithTilesAndTheLargeView) {
    {
        engine::App::Scope s(app);
        AdminOperations* review = panels.review;
        review->gameObject()->SetActive(true);
        const char* names[] = {"سارا رضایی", "Kamran", "Mina Ahmadi", "داریوش"};
        int k = 0;
        for (const char* n : names) {
            const std::string id = "PLAYER000000000" + std::to_string(k);
            // The picture is in the cache under the tile's id before Initialize runs, so the tile
            // can find it there. Red goes 0, 60, 120, 180 to tell the four apart.
            ImageManager::Default().CachedImages.Add(id, Face(static_cast<std::uint8_t>(60 * k), 120, 200));
            engine::GameObject* tile = review->ProfilePicturePreFab(review->PictureParent.get());
            tile->GetComponent<ProfilePictureJudge>()->Initialize(id, n);
            ++k;
        }
        // No list was loaded, so the total and the counter text are set by hand; both must match
        // the four names.
        review->TotalCountOfPictures = k;
        review->Count->SetText("4");
        review->ShowDetailView("PLAYER0000000000", names[0]);
    }
    // About 1.2 seconds of app time. The large view shows its accept button with a delay, and the
    // picture should include it.
    for (int i = 0; i < 70; ++i) {
        engine::App::Scope s(app);
        app.tick(1.0f / 60);
    }
    Shoot("picture-review");
}

// Runs the three tests once per language, six in all. The last argument ends each test's name with
// the language, not a bare index.
INSTANTIATE_TEST_SUITE_P(Languages, FeedbackRender, ::testing::Values(Language::English, Language::Farsi),
                         [](const auto& info) { return info.param == Language::Farsi ? "Farsi" : "English"; });

}  // namespace
