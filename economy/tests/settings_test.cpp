// The settings page on the local services, driven through its widgets: a rename charged once by
// the service (and the refusals before any request), a picture picked from a file, cut to the
// picture size, sent, accepted by a moderator and seen by another player, the price of the next
// one, the page's texts, and pictures of the page in both languages.
#include <gtest/gtest.h>

#include <png.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "core/presentation/AudioManger.h"
#include "core/presentation/ImageManager.h"
#include "core/presentation/Localization.h"
#include "economy/Avatar.h"
#include "economy/CoinManager.h"
#include "economy/SettingOperations.h"
#include "economy/Settings.h"
#include "economy/SettingsScreen.h"
#include "economy/WalletPanels.h"
#include "economy/tests/EconomyRig.h"
#include "platform/backend/ServiceClock.h"
#include "platform/web/Texture.h"

namespace economytest {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// A picture of w x h: the left half red, the right half blue.
web::Texture TwoColours(int w, int h) {
    // The buffer is row-major with four bytes per pixel, so the index below is (y * w + x) * 4,
    // widened before the multiplication to keep it out of int range limits. Every row is the same,
    // so a check on left and right colours does not depend on which row is read first.
    web::Texture t(w, h);
    auto& px = t.pixels();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &px[(static_cast<std::size_t>(y) * w + x) * 4];
            p[0] = x < w / 2 ? 220 : 20;
            p[1] = 20;
            p[2] = x < w / 2 ? 20 : 220;
            p[3] = 255;
        }
    return t;
}

// The fixture holds one page at a time: Open overwrites canvas, wallet and page, and Root, Error
// and the one-argument Shown look at the page opened last. Type and Tap enter the given player's
// app scope themselves, while a bare Press needs the caller to hold one.
class SettingsTest : public EconomyRig {
protected:
    ~SettingsTest() override {
        // Runs when a test has failed as well, so the pictures written by File do not pile up in
        // the temporary directory.
        for (const auto& f : files) fs::remove(f);
    }

    // The page on a lobby canvas of `p`, with the wallet's counter, opened.
    SettingsScreen::Page& Open(Player& p) {
        engine::App::Scope s(*p.app);
        // The language is fixed before the page is built because the tests compare exact English
        // texts.
        Localization::Default().CurrentLanguage = Language::English;
        AudioManger::CreateDefault();
        auto* cam = engine::GameObject::Create("Main Camera");
        cam->tag = "MainCamera";
        cam->AddComponent<ui::Camera>()->orthographicSize = 5;
        canvas = engine::GameObject::Create("Canvas");
        wallet = WalletPanels::Build(canvas);
        SettingsScreen::Options o;
        // Takes the place of the lobby's panel switch: a request to leave the page is recorded by
        // name, in order. The lambda keeps this fixture's address, so the page must not call it
        // after the test ends.
        o.OpenPanel = [this](const std::string& name) { opened.push_back(name); };
        page = SettingsScreen::Build(canvas, o);
        page.open();
        Settle();
        return page;
    }
    engine::GameObject* Root() const { return page.root; }
    std::string Error() const {
        // The empty string stands for a missing dialog as well as a closed one, which lets a test
        // compare with "" to say that no error is showing.
        auto& d = page.settings->ErrorDialog;
        return d && d->isOn() ? d->descriptionText : std::string();
    }
    bool Type(Player& p, const std::string& path, const std::string& text) {
        engine::App::Scope s(*p.app);
        auto* go = At(Root(), path);
        auto* field = go ? go->GetComponent<ui::InputField>() : nullptr;
        if (!field) return false;
        // Cleared first because the field may already hold the current name, and the test wants
        // the typed text to stand alone.
        field->SetText("");
        field->Type(text);
        return true;
    }
    bool Tap(Player& p, const std::string& path) {
        engine::App::Scope s(*p.app);
        const bool ok = Press(Root(), path);
        // Settles even after a failed press, so the caller gets the result with the app in a
        // steady state either way.
        Settle();
        return ok;
    }
    std::string File(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        // The process id keeps test programs running side by side from overwriting one another's
        // files. Within one process the same name gives the same path, so a test needs distinct
        // names for distinct pictures.
        const fs::path f = fs::temp_directory_path() / ("cardtable-settings-" + std::to_string(::getpid()) + "-" + name);
        // The stream is a temporary, destroyed at the end of this statement. That flushes and
        // closes the file before its path is handed to the page, which a named stream still open
        // at the return would not ensure in time for a reader inside this method.
        std::ofstream(f, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        files.push_back(f);
        return f.string();
    }
    std::string PngFile(const std::string& name, const web::Texture& t) {
        // libpng's simplified interface wants the structure zeroed, with the version set, before
        // the first call.
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = static_cast<png_uint_32>(t.width());
        image.height = static_cast<png_uint_32>(t.height());
        image.format = PNG_FORMAT_RGBA;
        png_alloc_size_t size = 0;
        // With no buffer this call just reports the size needed. The row stride of 0 tells libpng
        // that rows are packed without padding, which matches the layout TwoColours fills.
        EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, t.pixels().data(), 0, nullptr));
        std::vector<std::uint8_t> bytes(size);
        EXPECT_TRUE(png_image_write_to_memory(&image, bytes.data(), &size, 0, t.pixels().data(), 0, nullptr));
        // The second call stores the number of bytes it really wrote in size, so the buffer is cut
        // to that before it goes to the file.
        bytes.resize(size);
        return File(name, bytes);
    }
    // Chooses a file through the picture panel: pick, the path, open.
    void Choose(Player& p, const std::string& path) {
        // A failed ASSERT returns from this helper, not from the test that called it. The test
        // then goes on and fails at its next check of the crop panel, so read the first failure in
        // the output.
        ASSERT_TRUE(Tap(p, "ProfilePicturePanel/Box/PickImageButton"));
        ASSERT_TRUE(Shown(Root(), "ProfilePicturePanel/PicturePathPanel"));
        ASSERT_TRUE(Type(p, "ProfilePicturePanel/PicturePathPanel/Box/PicturePath", path));
        ASSERT_TRUE(Tap(p, "ProfilePicturePanel/PicturePathPanel/Box/OpenPictureButton"));
    }
    // A player with a display name on the service.
    Player& Named(const std::string& name, const std::string& game, int level, std::int64_t coins, int otherLevel = 0) {
        Player& p = Shopper(name, game, level, coins, otherLevel);
        // The name is set on the service, behind the app's back; the reload brings it to the
        // gateway.
        Admin().ImposeName(p.gateway->PlayFabID, name);
        Reload(p);
        return p;
    }
    // The name change is paid for: the last one was `daysAgo` days ago.
    void NotFree(Player& p, int daysAgo = 40) {
        // The date is counted back from the service's clock in seconds. The waiting period is 30
        // days, so the default of 40 leaves a rename that is allowed but paid, while 16 leaves 14
        // days to wait.
        const double when = ServiceNow() - daysAgo * 86400.0;
        Admin().SetUserData(p.gateway->PlayFabID, "PreviousNameChange", backend::ServiceClock::FormatRoundTrip(when), false);
        Reload(p);
        ASSERT_FALSE(p.gateway->FreeChangeName) << "the reload follows the service";
    }
    // A member called Shown hides the base's version of that name, so the using declaration below
    // is needed for calls that pass their own root.
    bool Shown(const std::string& path) { return EconomyRig::Shown(Root(), path); }
    using EconomyRig::Shown;

    engine::GameObject* canvas = nullptr;
    WalletPanels::WalletView wallet;
    SettingsScreen::Page page;
    std::vector<std::string> opened;
    std::vector<fs::path> files;
};

TEST_F(SettingsTest, APaidRenameIsChargedOnceByTheServiceAndTheCounterFollows) {
    Player& p = Named("Parisa", "Shelem", 5, 5000);
    NotFree(p);
    Open(p);
    EXPECT_EQ(TextAt(Root(), "SettingPanel/Box/UserName"), "Parisa");
    EXPECT_TRUE(Shown("SettingPanel/Box/NameChangeCosts"));
    EXPECT_EQ(TextAt(Root(), "SettingPanel/Box/NameChangeDays"), "") << "the waiting period is over";

    ASSERT_TRUE(Tap(p, "SettingPanel/Box/EditNameButton"));
    ASSERT_TRUE(Shown("SettingPanel/NamePanel"));
    EXPECT_EQ(p.gateway->NickName, "Parisa");
    ASSERT_TRUE(Type(p, "SettingPanel/NamePanel/Box/UserNameInput", "  Parisa2  "));
    // Taken after the panel is open and the name typed, so the slice compared later holds just
    // what the submit button caused.
    const std::size_t before = p.requests.size();
    ASSERT_TRUE(Tap(p, "SettingPanel/NamePanel/Box/SubmitNameButton"));
    Step(120);  // the counter's count

    EXPECT_FALSE(Shown("SettingPanel/NamePanel"));
    // The price is 3000, so 5000 becomes 2000 in three places: the service's balance, the
    // gateway's copy and the counter on screen. Had the app also subtracted the price itself, the
    // last two would drift from the first.
    EXPECT_EQ(Balance(p), 2000);
    EXPECT_EQ(p.gateway->Data.Coin, 2000);
    EXPECT_EQ(wallet.coins->CurrentCoinValue, 2000) << "the counter shows what the service took, once";
    EXPECT_EQ(p.gateway->NickName, "Parisa2") << "trimmed";
    EXPECT_EQ(TextAt(Root(), "SettingPanel/Box/UserName"), "Parisa2");
    EXPECT_EQ(TextAt(Root(), "SettingPanel/Box/NameChangeDays"), "You can change your name in 30 days");
    // One request changed the name and took the price; the app itself moved no coins.
    const std::vector<std::string> sent(p.requests.begin() + static_cast<long>(before), p.requests.end());
    // The rename travels as one function call. The loop below then looks for any operation with
    // VirtualCurrency in its name, which would mean that the app had moved coins by a request of
    // its own.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "ExecuteFunction"), 1);
    for (const auto& op : sent) EXPECT_EQ(op.find("VirtualCurrency"), std::string::npos) << op;

    // The next rename waits.
    ASSERT_TRUE(Tap(p, "SettingPanel/Box/EditNameButton"));
    // The rename just made restarts the period at its full length, and the refusal comes at the
    // edit button, before the name panel opens.
    EXPECT_EQ(Error(), "You can change your name again in 30 days.");
    EXPECT_FALSE(Shown("SettingPanel/NamePanel"));
    EXPECT_EQ(Balance(p), 2000);
}

TEST_F(SettingsTest, RenamesRefusedBeforeAnyRequest) {
    struct Case {
        const char* what;
        int level;
        int coins;
        int daysAgo;  // 0: never renamed (free)
        bool vip;
        // Null means that the edit button itself is refused, so there is no panel to type in. In a
        // text, {name} is replaced by the player's current name.
        const char* typed;
        const char* error;        // "" none
        bool coinPrompt;
        bool panelStays;
    };
    // The numbers sit at the edges of the rules. A wait of 30 days less 16 gives 14; a VIP waits
    // 15, so 14 days ago leaves 1. A balance of 2999 is one coin short of the price. " Ali5 " has
    // six characters as typed but four once trimmed, which shows that the length is taken after
    // trimming. The unchanged name closes the panel without an error.
    const Case cases[] = {
        {"too young", 2, 5000, 40, false, nullptr, "You can change your name from level 3.", false, false},
        {"waiting, not VIP", 5, 5000, 16, false, nullptr, "You can change your name again in 14 days.", false, false},
        {"waiting, VIP, a day left", 5, 5000, 14, true, nullptr, "You can change your name again in 1 days.", false, false},
        {"short of coins", 5, 2999, 40, false, "Bahram1", "", true, true},
        {"too short", 5, 5000, 40, false, " Ali5 ", "Your name must be at least 6 characters long.", false, true},
        {"the same name", 5, 5000, 40, false, " {name} ", "", false, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The players of all cases live on the same service, so each round gets its own account
        // and name, Player1 to Player6, all long enough for the name rule.
        const std::string name = "Player" + std::to_string(++n);
        Player& p = Named(name, "Hokm", c.level, c.coins);
        if (c.daysAgo) NotFree(p, c.daysAgo);
        // VIP status is set in the app itself, after NotFree has done its reload, and lasts a day
        // past the gateway's present time.
        if (c.vip) p.gateway->VipExpiry = p.gateway->Now + std::chrono::hours(24);
        Open(p);
        ASSERT_TRUE(Tap(p, "SettingPanel/Box/EditNameButton"));
        const std::size_t before = p.requests.size();
        if (c.typed) {
            ASSERT_TRUE(Shown("SettingPanel/NamePanel"));
            std::string typed = c.typed;
            // The 6 is the length of the placeholder, so the spaces around it stay and the result
            // still has to be trimmed: " {name} " becomes " Player6 ".
            if (auto at = typed.find("{name}"); at != std::string::npos) typed.replace(at, 6, name);
            ASSERT_TRUE(Type(p, "SettingPanel/NamePanel/Box/UserNameInput", typed));
            ASSERT_TRUE(Tap(p, "SettingPanel/NamePanel/Box/SubmitNameButton"));
        }
        EXPECT_EQ(Error(), c.error);
        EXPECT_EQ(Shown("SettingPanel/GoToCoinConfirmation"), c.coinPrompt);
        EXPECT_EQ(Shown("SettingPanel/NamePanel"), c.panelStays);
        const std::vector<std::string> sent(p.requests.begin() + static_cast<long>(before), p.requests.end());
        EXPECT_EQ(std::count(sent.begin(), sent.end(), "ExecuteFunction"), 0);
        EXPECT_EQ(Balance(p), c.coins);
        engine::App::Scope s(*p.app);
        // The canvas goes before the next round opens its own page, and it has to be destroyed in
        // the scope of the app that made it. From here until the next Open, page and canvas point
        // at objects that are gone.
        engine::GameObject::DestroyImmediate(canvas);
    }
}

// Three apps share one service here, but Ann's is the one with a page, so Root and Shown refer to
// hers throughout. The moderator and Cid act through the client, the gateway and the image manager
// inside their own scopes.
TEST_F(SettingsTest, APictureFromAFileIsSentReviewedAndSeenByAnotherPlayer) {
    Player& ann = Named("Ann", "Shelem", 4, 1500);
    Player& mod = Named("Moderator", "Shelem", 20, 0);
    Player& cid = Named("Cid", "Hokm", 7, 0);
    Admin().SetModerator(mod.gateway->PlayFabID);
    Open(ann);
    EXPECT_FALSE(Shown("ProfilePicturePanel"));
    ASSERT_TRUE(Tap(ann, "SettingPanel/Box/EditImageButton"));
    ASSERT_TRUE(Shown("ProfilePicturePanel"));
    EXPECT_FALSE(Shown("SettingPanel"));
    EXPECT_FALSE(Shown("ProfilePicturePanel/Box/ChangeCost")) << "the first picture is free";
    EXPECT_FALSE(Shown("ProfilePicturePanel/Box/DeletePictureButton"));

    // A file that is no picture is refused quietly; nothing is sent.
    const std::size_t before = ann.requests.size();
    // The name ends in .jpg but the bytes are plain text, so the refusal must come from decoding
    // the content and not from the extension.
    Choose(ann, File("notes.jpg", {'h', 'e', 'l', 'l', 'o'}));
    EXPECT_FALSE(Shown("ProfilePicturePanel/CropPanel"));
    EXPECT_TRUE(ann.Logged("Couldn't load texture from "));
    EXPECT_EQ(ann.requests.size(), before);

    // A wide PNG: scaled down, cut to its centre square of 200 pixels.
    Choose(ann, PngFile("wide.png", TwoColours(1600, 900)));
    ASSERT_TRUE(Shown("ProfilePicturePanel/CropPanel"));
    const ui::TexturePtr square = page.avatar->Cropped();
    ASSERT_NE(square, nullptr);
    // The centre square of a 1600 x 900 picture spans x from 350 to 1250, and the colours meet at
    // 800, the middle of it. Both colours therefore survive the cut, one in each half.
    EXPECT_EQ(square->width, 200);
    EXPECT_EQ(square->height, 200);
    EXPECT_GT(square->rgba[0], 150) << "red on the left";
    // Pixel 200 * 100 - 1 = 19999 is row 99, column 199, the right edge halfway down; + 2 picks
    // its blue byte. The source value is 220, and the limit of 150 leaves room for what scaling
    // does to it.
    EXPECT_GT(square->rgba[(200 * 100 - 1) * 4 + 2], 150) << "blue on the right";
    Picture(*ann.app, "settings-crop");
    ASSERT_TRUE(Tap(ann, "ProfilePicturePanel/CropPanel/Box/CropConfirmButton"));
    EXPECT_FALSE(Shown("ProfilePicturePanel"));
    EXPECT_TRUE(Shown("SettingPanel"));
    EXPECT_EQ(Balance(ann), 1500);
    // The free change is used up by sending the picture, before any moderator has decided on it.
    EXPECT_FALSE(ann.gateway->FreeChangePicture);
    ASSERT_FALSE(ann.messages.empty());
    EXPECT_EQ(ann.messages.back().first, "Your picture has been sent and will be shown after review.");

    // Awaiting review: the moderator's list holds Ann.
    Json pending;
    {
        engine::App::Scope s(*mod.app);
        // The reply is written to pending through a reference, so pending is declared outside this
        // block and read after Settle, when the answer has arrived.
        backend::Client::Get().Call("GetLeaderboard", {{"StatisticName", "ProfilePictureRequest"}, {"StartPosition", 0}, {"MaxResultsCount", 100}},
                                    [&](const Json& r) { pending = r; });
    }
    Settle();
    ASSERT_EQ(pending["Leaderboard"].size(), 1u);
    EXPECT_EQ(pending["Leaderboard"][0]["PlayFabId"], ann.gateway->PlayFabID);
    EXPECT_EQ(pending["Leaderboard"][0]["StatValue"], 1);
    {
        engine::App::Scope s(*mod.app);
        // The answer "Y" accepts the picture, which is what lets Cid's app load it below.
        mod.gateway->DecideProfilePicture(ann.gateway->PlayFabID, "Y");
    }
    Settle();

    // A third player's app shows it.
    ui::Image* seen = nullptr;
    {
        engine::App::Scope s(*cid.app);
        // The image is made and filled in Cid's scope, so the picture has to come from the service
        // and cannot be found in Ann's app.
        seen = engine::GameObject::Create("Seat")->AddComponent<ui::Image>();
        ImageManager::Default().UpdateProfilePic(seen, ann.gateway->PlayFabID);
    }
    Settle();
    ASSERT_NE(seen->texture, nullptr);
    EXPECT_EQ(seen->texture->width, 200);
    EXPECT_GT(seen->texture->rgba[0], 150);
    EXPECT_LT(seen->texture->rgba[2], 100);

    // The next change has a price, which the service takes with it; too few coins: the store.
    Reload(ann);
    // The reload before this tells Ann's app about the accepted picture, which is why the delete
    // button, hidden on the first visit, now shows.
    ASSERT_TRUE(Tap(ann, "SettingPanel/Box/EditImageButton"));
    EXPECT_TRUE(Shown("ProfilePicturePanel/Box/ChangeCost"));
    EXPECT_EQ(TextAt(Root(), "ProfilePicturePanel/Box/ChangeCost/ChangeCostText"), "1000");
    EXPECT_TRUE(Shown("ProfilePicturePanel/Box/DeletePictureButton"));
    web::Texture small = TwoColours(300, 300);
    Choose(ann, File("small.jpg", small.EncodeToJPG(90)));
    ASSERT_TRUE(Tap(ann, "ProfilePicturePanel/CropPanel/Box/CropConfirmButton"));
    Step(120);
    // 1500 less the price of 1000 leaves 500, on the service and on the counter. That is below the
    // price again, so the next pick is stopped before the path panel.
    EXPECT_EQ(Balance(ann), 500);
    EXPECT_EQ(wallet.coins->CurrentCoinValue, 500);
    ASSERT_TRUE(Tap(ann, "SettingPanel/Box/EditImageButton"));
    ASSERT_TRUE(Tap(ann, "ProfilePicturePanel/Box/PickImageButton"));
    EXPECT_TRUE(Shown("ProfilePicturePanel/GoToCoinConfirmation"));
    EXPECT_FALSE(Shown("ProfilePicturePanel/PicturePathPanel")) << "no gallery without the coins";
    ASSERT_TRUE(Tap(ann, "ProfilePicturePanel/GoToCoinConfirmation/Box/StoreButton"));
    EXPECT_EQ(opened, std::vector<std::string>{"Store"});
    EXPECT_EQ(Balance(ann), 500);
}

TEST_F(SettingsTest, PermissionRefusedShowsTheNoticeAndTheWayToTheSettings) {
    Player& p = Named("Dara", "Shelem", 3, 0);
    Open(p);
    int settingsOpened = 0;
    // The hooks are replaced after Open because the avatar is made when the page is built. Dara
    // has no coins, but a first picture is free, so permission is the one thing in the way.
    page.avatar->Picker.HasPermission = [] { return false; };
    page.avatar->Picker.OpenSettings = [&] { ++settingsOpened; };
    ASSERT_TRUE(Tap(p, "SettingPanel/Box/EditImageButton"));
    ASSERT_TRUE(Tap(p, "ProfilePicturePanel/Box/PickImageButton"));
    EXPECT_TRUE(Shown("ProfilePicturePanel/Box/GalleryAccessRequired"));
    EXPECT_FALSE(Shown("ProfilePicturePanel/PicturePathPanel"));
    EXPECT_TRUE(p.Logged("Permission result: Denied"));
    ASSERT_TRUE(Tap(p, "ProfilePicturePanel/Box/PhoneSettingButton"));
    EXPECT_EQ(settingsOpened, 1);
    // A cancelled pick says so.
    page.avatar->Picker.HasPermission = nullptr;
    // With the permission hook emptied just above, the pick goes ahead to the path panel, so an
    // empty hook counts as permission granted.
    ASSERT_TRUE(Tap(p, "ProfilePicturePanel/Box/PickImageButton"));
    ASSERT_TRUE(Tap(p, "ProfilePicturePanel/PicturePathPanel/Box/CancelPictureButton"));
    // This is the avatar's own dialog, not the settings dialog that Error reads.
    ASSERT_TRUE(page.avatar->ErrorDialog->isOn());
    EXPECT_EQ(page.avatar->ErrorDialog->descriptionText, "Something went wrong. Please try again.");
}

TEST_F(SettingsTest, ThePageShowsThePlayerAndItsGates) {
    Player& p = Named("Elham", "Shelem", 4, 100);
    Admin().SetUserData(p.gateway->PlayFabID, "ReferralTo", "someone", false);
    Reload(p);
    Open(p);
    // Held to the end of the test because the calls below use Press, the toggle and the audio
    // manager directly, without the scope that Tap would enter.
    engine::App::Scope s(*p.app);
    EXPECT_EQ(TextAt(Root(), "SettingPanel/Box/PlayerID"), Utils::DecodeEncodeID(p.gateway->PlayFabID, true));
    EXPECT_EQ(TextAt(Root(), "SettingPanel/Box/VersionText"), "Version: Shelem1.0");
    EXPECT_EQ(TextAt(Root(), "SettingPanel/Box/NameChangeDescription"), "Your next name change is free.");
    // NotFree was not called for this player, so the first rename is still free and no price is
    // shown.
    EXPECT_FALSE(Shown("SettingPanel/Box/NameChangeCosts"));
    EXPECT_FALSE(Shown("SettingPanel/Box/ReferralObjects")) << "a referral code was used";
    EXPECT_TRUE(Shown("SettingPanel/Box/RecoveryButton"));
    EXPECT_TRUE(Shown("SettingPanel/Box/LanguageRow/EnglishFlag"));
    EXPECT_FALSE(Shown("SettingPanel/Box/LanguageRow/FarsiFlag"));

    ASSERT_TRUE(Press(Root(), "SettingPanel/Box/CopyButton"));
    EXPECT_EQ(p.app->device().clipboard, Utils::DecodeEncodeID(p.gateway->PlayFabID, true));
    EXPECT_EQ(page.settings->MessageDialog->descriptionText, "Player code copied.");

    auto* prePlay = At(Root(), "SettingPanel/Box/PrePlayRow/PrePlayerToggle")->GetComponent<ui::Toggle>();
    ASSERT_TRUE(prePlay->Click());
    // Switching on stores the text "true"; switching off removes the key instead of storing
    // "false", so a missing key means off.
    EXPECT_EQ(p.app->prefs().GetString("PrefabKey13"), "true");
    ASSERT_TRUE(prePlay->Click());
    EXPECT_FALSE(p.app->prefs().HasKey("PrefabKey13"));

    // The button shows the present state and a press turns it over: pressing SoundOn mutes. The
    // presence of the "Sound" key means muted, and it is removed when the sound comes back.
    ASSERT_TRUE(Press(Root(), "SettingPanel/Box/SoundRow/SoundOn"));
    EXPECT_TRUE(p.app->prefs().HasKey("Sound"));
    EXPECT_TRUE(AudioManger::instance()->MuteSound);
    EXPECT_TRUE(Shown("SettingPanel/Box/SoundRow/SoundOff"));
    ASSERT_TRUE(Press(Root(), "SettingPanel/Box/SoundRow/SoundOff"));
    EXPECT_FALSE(p.app->prefs().HasKey("Sound"));
    EXPECT_FALSE(AudioManger::instance()->MuteSound);

    ASSERT_TRUE(Press(Root(), "SettingPanel/Box/EditImageButton"));
    EXPECT_TRUE(Shown("ProfilePicturePanel"));
    // Opening the page again returns it to its main panel, whichever panel was left showing.
    page.open();
    EXPECT_FALSE(Shown("ProfilePicturePanel"));
    for (const char* button : {"RecoveryButton", "FeedbackButton", "PictureReviewButton"}) {
        // Each form hides the whole page, so it has to be opened again before the next button can
        // be pressed.
        page.open();
        ASSERT_TRUE(Press(Root(), std::string("SettingPanel/Box/") + button)) << button;
        EXPECT_FALSE(Root()->activeSelf()) << button << ": the page steps aside for the form";
    }
    // The extra parentheses keep the commas of the list from being read as separate macro
    // arguments.
    EXPECT_EQ(opened, (std::vector<std::string>{"RecoveryFeedback", "Feedback", "PictureReview"}));
}

TEST_F(SettingsTest, LevelGatesOfThePictureAndTheReferral) {
    Player& p = Named("Farid", "Shelem", 2, 0, 2);
    Open(p);
    ASSERT_TRUE(Tap(p, "SettingPanel/Box/EditImageButton"));
    EXPECT_EQ(Error(), "You can change your picture from level 3.");
    EXPECT_FALSE(Shown("ProfilePicturePanel"));
    ASSERT_TRUE(Tap(p, "SettingPanel/Box/ReferralObjects/ReferralButton"));
    // The second refusal replaces the text of the first in the same dialog, which has not been
    // closed in between.
    EXPECT_EQ(Error(), "Inviting friends opens at level 5.");
    EXPECT_TRUE(opened.empty());
}

TEST_F(SettingsTest, PingColours) {
    // The pairs 299/300 and 499/500 pin the limits: green below 300, yellow from 300 to 499, red
    // from 500. The colours are compared exactly, so the yellow must be written with the same
    // float values as the page uses.
    const struct {
        int ms;
        engine::Color colour;
    } cases[] = {{0, {0, 1, 0, 1}},
                 {299, {0, 1, 0, 1}},
                 {300, {1, 0.92156863f, 0.015686275f, 1}},
                 {499, {1, 0.92156863f, 0.015686275f, 1}},
                 {500, {1, 0, 0, 1}}};
    for (const auto& c : cases) {
        const engine::Color got = Settings::PingColour(c.ms);
        EXPECT_EQ(got.r, c.colour.r) << c.ms;
        EXPECT_EQ(got.g, c.colour.g) << c.ms;
        EXPECT_EQ(got.b, c.colour.b) << c.ms;
        EXPECT_EQ(got.a, 1) << c.ms;
    }
    EXPECT_EQ(Settings::PingLine(42), "Ping: 42");
}

TEST_F(SettingsTest, PicturesOfThePageInBothLanguages) {
    Player& p = Named("Golnar", "Shelem", 8, 4000);
    // 20 days of the 30 have passed, so both languages have 10 days to show.
    NotFree(p, 20);
    Open(p);
    Picture(*p.app, "settings-en");
    {
        engine::App::Scope s(*p.app);
        ASSERT_TRUE(Press(Root(), "SettingPanel/Box/LanguageRow/EnglishFlag"));
    }
    Settle();
    // The flag shows the present language and a press moves to the other. The line with the days
    // is checked without opening the page again, so the switch itself has to rewrite texts already
    // on screen.
    EXPECT_EQ(p.app->prefs().GetInt("Language"), 2);
    EXPECT_TRUE(Shown("SettingPanel/Box/LanguageRow/FarsiFlag"));
    EXPECT_EQ(TextAt(Root(), "SettingPanel/Box/NameChangeDays"), "تا 10 روز دیگر می‌توانید نام خود را تغییر دهید");
    Picture(*p.app, "settings-fa");
    ASSERT_TRUE(Tap(p, "SettingPanel/Box/EditImageButton"));
    Picture(*p.app, "settings-picture-fa");
}

}  // namespace
}  // namespace economytest
