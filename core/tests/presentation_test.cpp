/*
 * Runs the client's text, sound and picture services inside an engine app that the base fixture
 * creates and makes current, keeping its log lines for checking. Fixtures built on it fill small
 * tables by hand where a test must know the exact content, while other tests load the shipped
 * translations or the default assets. A test then calls a service, or advances frames where
 * something happens over time, and looks at widgets, log lines or the shared play history. Some
 * services are reached through static instances, so tests install, clear or replace these before
 * relying on them.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/presentation/AnimationAudioPlayer.h"
#include "core/presentation/AudioManger.h"
#include "core/presentation/ImageManager.h"
#include "core/presentation/Language.h"
#include "core/presentation/Localization.h"
#include "core/presentation/LocalizationKey.h"
#include "core/presentation/TranslateKey.h"
#include "core/services/PlayFabOperation.h"
#include "platform/engine/Engine.h"
#include "platform/ui/animation/Animator.h"
#include "platform/ui/audio/AudioClips.h"
#include "platform/ui/audio/AudioSource.h"
#include "platform/ui/kit/ModalWindow.h"
#include "platform/ui/widgets/Button.h"
#include "platform/ui/widgets/HorizontalSelector.h"
#include "platform/ui/widgets/Image.h"
#include "platform/ui/widgets/Text.h"
#include "platform/web/Base64.h"
#include "platform/web/Texture.h"

namespace {

struct LogLine {
    std::string text;
    engine::LogType type;
};

// One app made current for the test, with its log lines recorded.
class AppTest : public ::testing::Test {
protected:
    AppTest() : app_(Options()), scope_(app_) {
        app_.log().messageReceived.Add(
            [this](const std::string& m, const std::string&, engine::LogType t) { logs.push_back({m, t}); });
    }
    static engine::AppOptions Options() {
        engine::AppOptions o;
        o.echoLog = false;
        return o;
    }
    void Frames(int n, float dt = 1.0f / 60) {
        for (int i = 0; i < n; ++i) app_.tick(dt);
    }
    int Count(engine::LogType t) const {
        int n = 0;
        for (auto& l : logs) n += l.type == t;
        return n;
    }
    // Must stay declared before scope_: members are built in this order and destroyed in reverse,
    // so the scope begins after the app exists and ends before it goes.
    engine::App app_;
    engine::App::Scope scope_;
    std::vector<LogLine> logs;
};

// ---------------------------------------------------------------- translation lookups

class LocalizationTest : public AppTest {
protected:
    LocalizationTest() {
        // The doubled names carry the precedence tests: Shared and Yes stand in both lists with
        // different texts, and Twice stands two times in Words. OnlyName and Back exist in Phrases
        // alone, so finding them proves that the second list is searched.
        loc.Words = {{"Yes", TranslateKey::Yes, "Yes", "بله"},
                     {"Shared", TranslateKey::None, "word", "واژه"},
                     {"Twice", TranslateKey::None, "first", "نخست"},
                     {"Twice", TranslateKey::None, "second", "دوم"}};
        loc.Phrases = {{"Shared", TranslateKey::None, "phrase", "عبارت"},
                       {"Back", TranslateKey::Back, "Go back", "بازگشت"},
                       {"Hello", TranslateKey::Hello, "Hello", "سلام"},
                       {"OnlyName", TranslateKey::None, "by name", "با نام"},
                       {"Yes", TranslateKey::Yes, "Yes again", "بله دوباره"}};
        loc.TierTrans = {{Tier::Ruby, "Ruby", "یاقوت"}};
        loc.StateTrans = {{"JoinedLobby", "In the lobby", "در سالن"}};
        loc.DefaultEnglishPhrases = {"Hi"};
        loc.DefaultPersianPhrases = {"درود"};
    }
    Localization loc;
};

TEST_F(LocalizationTest, LookupsFollowLanguageAndPrecedence) {
    struct Case {
        Language language;
        TranslateKey key;
        std::string name;
        std::string expected;
    };
    const std::vector<Case> cases = {
        // Words before Phrases, and the first entry of a list wins.
        {Language::English, TranslateKey::None, "Shared", "word"},
        {Language::English, TranslateKey::None, "Twice", "first"},
        {Language::English, TranslateKey::Yes, "", "Yes"},
        {Language::Farsi, TranslateKey::Yes, "", "بله"},
        {Language::Farsi, TranslateKey::None, "Shared", "واژه"},
        {Language::English, TranslateKey::None, "OnlyName", "by name"},
        {Language::Farsi, TranslateKey::Back, "", "بازگشت"},
        // A key is looked up alone: no fall-back to a known name.
        {Language::English, TranslateKey::Code, "OnlyName", ""},
        {Language::English, TranslateKey::Hello, "OnlyName", "Hello"},
        {Language::English, TranslateKey::None, "", ""},
        {Language::English, TranslateKey::None, "Missing", ""},
        // No language chosen: English.
        {Language::None, TranslateKey::Yes, "", "Yes"},
        {Language::None, TranslateKey::None, "Shared", "word"},
    };
    for (const auto& c : cases) {
        loc.CurrentLanguage = c.language;
        EXPECT_EQ(loc.Translate(c.key, c.name), c.expected)
            << "key " << TranslateKeyName(c.key) << " name " << c.name << " lang " << int(c.language);
        // The one-argument forms must agree with the two-argument one: by key when there is one,
        // by name otherwise.
        std::string alone = c.key != TranslateKey::None ? loc.Translate(c.key) : loc.Translate(c.name);
        EXPECT_EQ(alone, c.expected);
    }
    // Translating an already translated text finds nothing.
    loc.CurrentLanguage = Language::English;
    EXPECT_EQ(loc.Translate(loc.Translate(TranslateKey::Back)), "");
}

TEST_F(LocalizationTest, TiersStatesAndDefaultPhrasesNeedALanguage) {
    struct Case {
        Language language;
        std::string tier, state, firstDefault;
    };
    // With no language chosen, tiers and states give an empty text, while the default messages
    // fall back to English, as Translate does for words.
    const std::vector<Case> cases = {
        {Language::None, "", "", "Hi"},
        {Language::English, "Ruby", "In the lobby", "Hi"},
        {Language::Farsi, "یاقوت", "در سالن", "درود"},
    };
    for (const auto& c : cases) {
        loc.CurrentLanguage = c.language;
        EXPECT_EQ(loc.Translate(Tier::Ruby), c.tier);
        EXPECT_EQ(loc.TranslateState("JoinedLobby"), c.state);
        EXPECT_EQ(loc.GetDefaultMessages().front(), c.firstDefault);
        EXPECT_EQ(loc.Translate(Tier::Amber), "");
        EXPECT_EQ(loc.TranslateState("Joining"), "");
    }
}

TEST_F(LocalizationTest, StoredLanguageCountsOnlyForEnglishOrFarsi) {
    struct Case {
        bool stored;
        int value;
        bool applies;
    };
    // 1 is English and 2 is Farsi. A stored 0 counts as no choice, and 3 and -1 match no accepted
    // language; in those cases the call returns false and the language stays None.
    for (const auto& c : std::vector<Case>{{false, 0, false}, {true, 0, false}, {true, 1, true},
                                           {true, 2, true}, {true, 3, false}, {true, -1, false}}) {
        app_.prefs().DeleteAll();
        if (c.stored) app_.prefs().SetInt("Language", c.value);
        loc.CurrentLanguage = Language::None;
        EXPECT_EQ(loc.ApplyStoredLanguage(), c.applies) << c.value;
        EXPECT_EQ(int(loc.CurrentLanguage), c.applies ? c.value : 0);
    }
}

TEST_F(LocalizationTest, MalformedTableIsLoggedAndKeepsTheContent) {
    EXPECT_FALSE(loc.LoadFromJson("{ not json"));
    EXPECT_EQ(Count(engine::LogType::Error), 1);
    loc.CurrentLanguage = Language::English;
    EXPECT_EQ(loc.Translate(TranslateKey::Yes), "Yes");

    // A bad entry is skipped, the rest loads.
    EXPECT_TRUE(loc.LoadFromJson(R"({"Words": [ {"key": "NoSuchKey", "English": "x"}, 7,
                                                {"key": "OK", "English": "OK", "Farsi": "تأیید"} ]})"));
    // One error came from the broken text above and two from this load: the unknown key and the
    // bare 7. Both are skipped without failing the load.
    EXPECT_EQ(Count(engine::LogType::Error), 3);
    EXPECT_EQ(loc.Translate(TranslateKey::OK), "OK");
    EXPECT_EQ(loc.Translate("OK"), "OK");  // a key entry is also reachable by the key's name
    // A load that succeeds replaces the old entries, so Yes is gone; the failed load before it
    // left them alone.
    EXPECT_EQ(loc.Translate(TranslateKey::Yes), "");
}

// ---------------------------------------------------------------- the shipped table

TEST(TranslationTableTest, KeyNumbersAreFixed) {
    struct Case {
        TranslateKey key;
        int value;
    };
    // A change to the enum that shifts the number of a listed key fails here. The name lookup must
    // also lead back to the same key, so names and numbers stay paired.
    for (auto c : std::vector<Case>{{TranslateKey::None, 0},
                                    {TranslateKey::ErrorOffline, 50},
                                    {TranslateKey::ErrorInvalidCredentials, 68},
                                    {TranslateKey::ErrorGeneric, 73},
                                    {TranslateKey::ErrorNicknameTaken, 84},
                                    {TranslateKey::ErrorProfanity, 85},
                                    {TranslateKey::WelcomeMessage, 102},
                                    {TranslateKey::EndsIn, 134},
                                    {TranslateKey::LeaderBoardEnd, 148},
                                    {TranslateKey::ReferralBonus, 155},
                                    {TranslateKey::ReferralCodeNotFound, 156},
                                    {TranslateKey::AccountBanned, 164},
                                    {TranslateKey::InviteRejected, 186}}) {
        EXPECT_EQ(static_cast<int>(c.key), c.value) << TranslateKeyName(c.key);
        EXPECT_EQ(TranslateKeyFromName(TranslateKeyName(c.key)), c.key);
    }
    // The highest number listed is 186, so the count is 187, and 187 itself is the first value
    // without a name.
    EXPECT_EQ(TranslateKeyCount, 187);
    EXPECT_EQ(TranslateKeyName(static_cast<TranslateKey>(187)), "");
    EXPECT_FALSE(TranslateKeyFromName("Nope").has_value());
}

class ShippedTableTest : public AppTest {
protected:
    // Collects the spans from '{' to the next '}' as a set, so order and repeats don't count: "{0}
    // of {1}" and "{1} - {0}" give the same result, which lets a translation reorder its words. A
    // brace without a partner ends the scan.
    static std::set<std::string> Placeholders(const std::string& s) {
        std::set<std::string> out;
        for (std::size_t open = s.find('{'); open != std::string::npos; open = s.find('{', open + 1)) {
            std::size_t close = s.find('}', open);
            if (close == std::string::npos) break;
            out.insert(s.substr(open, close - open + 1));
        }
        return out;
    }
    // One such byte is enough. The loop reads unsigned char because the lead bytes would be
    // negative in a signed char and miss the range; UTF-8 continuation bytes stop at 0xBF and
    // cannot match.
    static bool HasPersianLetters(const std::string& s) {
        // Arabic-script letters are encoded with a lead byte of 0xD8..0xDB in UTF-8.
        for (unsigned char c : s)
            if (c >= 0xD8 && c <= 0xDB) return true;
        return false;
    }
};

TEST_F(ShippedTableTest, EveryKeyHasBothLanguagesWithMatchingPlaceholders) {
    Localization& loc = Localization::Default();
    // Default loads the shipped table, and a failed load shows up as a logged error, so this stops
    // the test before hundreds of lookups fail for the same reason; the path is printed.
    ASSERT_EQ(app_.log().ErrorCount(), 0u) << Localization::DefaultTablePath();
    std::set<std::string> names;
    for (const auto* list : {&loc.Words, &loc.Phrases})
        for (const auto& w : *list) {
            // The set spans both lists: a name in Words and again in Phrases is refused as well,
            // since a lookup would find the first and hide the other.
            EXPECT_TRUE(names.insert(w.Name).second) << "duplicate name " << w.Name;
            EXPECT_FALSE(w.English.empty()) << w.Name;
            EXPECT_TRUE(HasPersianLetters(w.Farsi)) << w.Name << ": " << w.Farsi;
            EXPECT_EQ(Placeholders(w.English), Placeholders(w.Farsi)) << w.Name;
        }
    // Starts at 1 because 0 is None, which has no text of its own.
    for (int k = 1; k < TranslateKeyCount; ++k) {
        auto key = static_cast<TranslateKey>(k);
        loc.CurrentLanguage = Language::English;
        EXPECT_FALSE(loc.Translate(key).empty()) << TranslateKeyName(key);
        loc.CurrentLanguage = Language::Farsi;
        EXPECT_FALSE(loc.Translate(key).empty()) << TranslateKeyName(key);
    }
    loc.CurrentLanguage = Language::Farsi;
    for (int i = 0; i < TierCount; ++i)
        EXPECT_FALSE(loc.Translate(static_cast<Tier>(i)).empty()) << TierName(static_cast<Tier>(i));
    // Relies on the client states being numbered without gaps from 0 to Disconnected.
    for (int s = 0; s <= static_cast<int>(net::ClientState::Disconnected); ++s) {
        auto state = static_cast<net::ClientState>(s);
        loc.CurrentLanguage = Language::Farsi;
        EXPECT_TRUE(HasPersianLetters(loc.Translate(state))) << net::ToString(state);
        loc.CurrentLanguage = Language::English;
        EXPECT_FALSE(loc.Translate(state).empty()) << net::ToString(state);
    }
    EXPECT_EQ(loc.DefaultEnglishPhrases.size(), 7u);
    EXPECT_EQ(loc.DefaultPersianPhrases.size(), 7u);
}

TEST_F(ShippedTableTest, PhrasesTheScreensUseExistAndFitTheirUse) {
    Localization& loc = Localization::Default();
    // These are looked up by name, so a missing one gives an empty text at run time rather than a
    // compile error.
    for (const char* name :
         {"PositionLost", "TotalScore", "PointsUs", "PointsThem", "GameNormal", "JokerLobby", "NaresLobby",
          "GameScoreType", "PropertyGameScoreTypeOptions", "EmojiVipRequired", "ChatDisabled", "MinimumBid",
          "SuperShelemDiscard", "GamePrematureFinish", "FailedStart", "TableBan", "ErrorAccountDeleted",
          "MobileTransferMode", "PurchaseConfirmation", "VipDuration", "VipDescription", "RankUp", "People",
          "GenericReward", "ClanWrongID", "admins", "officers", "members", "AnnounceNewGroup"}) {
        loc.CurrentLanguage = Language::Farsi;
        EXPECT_FALSE(loc.Translate(name).empty()) << name;
    }
    // Counts separators plus one, so "a,b,c" has 3 parts and a text without a comma has 1, even
    // when it is empty.
    auto parts = [](const std::string& s, char sep) { return std::count(s.begin(), s.end(), sep) + 1; };
    for (auto lang : {Language::English, Language::Farsi}) {
        loc.CurrentLanguage = lang;
        // One option per time-out of a room ("TO" 0..2) and per score type.
        EXPECT_EQ(parts(loc.Translate(TranslateKey::PropertyGameSpeedOptions), ','), 3);
        EXPECT_EQ(parts(loc.Translate("PropertyGameScoreTypeOptions"), ','), 2);
    }
    // English day counts get an "s" appended to the template.
    loc.CurrentLanguage = Language::English;
    for (auto key : {TranslateKey::NameChangeDays, TranslateKey::ErrorChangeName}) {
        std::string t = loc.Translate(key);
        // With "day" as the last three characters, appending the "s" gives "days"; a trailing
        // space or full stop would break the plural.
        EXPECT_EQ(t.substr(t.size() - 3), "day") << TranslateKeyName(key);
    }
}

// ---------------------------------------------------------------- translation bindings

class BindingTest : public LocalizationTest {
protected:
    BindingTest() {
        // The asset is a copy of the small table, installed as the default that the bindings read.
        // The pointer shared does not own it and relies on the default keeping it alive.
        auto asset = std::make_shared<Localization>(loc);
        asset->CurrentLanguage = Language::English;
        asset->Phrases.push_back({"Speeds", TranslateKey::None, "Slow,Fast", "کند,تند"});
        Localization::SetDefault(asset);
        shared = asset.get();
    }
    // A binding on an inactive object, filled, then activated (so Start sees its fields).
    LocalizationKey* Bind(TranslateKey key, std::string name, bool active = true) {
        auto* go = engine::GameObject::Create("Label");
        go->SetActive(false);
        auto* b = go->AddComponent<LocalizationKey>();
        b->key = key;
        b->Name = std::move(name);
        b->TranslatableText = go->AddComponent<ui::Text>("layout text");
        go->SetActive(active);
        return b;
    }
    Localization* shared = nullptr;
};

TEST_F(BindingTest, FirstFrameShowsTheTranslationKeyFirst) {
    // Key and name point to different texts here, so "Go back" shows that the key is tried first.
    auto* byKey = Bind(TranslateKey::Back, "OnlyName");
    auto* byName = Bind(TranslateKey::None, "OnlyName");
    auto* missing = Bind(TranslateKey::None, "Missing");
    auto* blank = Bind(TranslateKey::None, "");
    Frames(1);
    EXPECT_EQ(byKey->TranslatableText->text, "Go back");
    EXPECT_EQ(byName->TranslatableText->text, "by name");
    EXPECT_EQ(byKey->Translator.size(), 1u);
    // Nothing found: a warning, and the laid-out text stays.
    EXPECT_EQ(missing->TranslatableText->text, "layout text");
    EXPECT_EQ(blank->TranslatableText->text, "layout text");
    EXPECT_TRUE(blank->Translator.empty());
    // One warning for two unfilled labels: the unknown name is reported, while a binding with
    // neither key nor name is passed over in silence.
    ASSERT_EQ(Count(engine::LogType::Warning), 1);
    EXPECT_EQ(logs.back().text, "can't translate Label -> None Missing");
}

TEST_F(BindingTest, EveryTargetReceivesTheText) {
    auto* go = engine::GameObject::Create("Widgets");
    auto* b = go->AddComponent<LocalizationKey>();
    auto* button = engine::GameObject::Create("Button", go)->AddComponent<ui::Button>();
    auto* selector = engine::GameObject::Create("Selector", go)->AddComponent<ui::HorizontalSelector>();
    selector->CreateNewItem("a");
    selector->CreateNewItem("b");
    selector->CreateNewItem("c");
    auto* modal = engine::GameObject::Create("Modal", go)->AddComponent<ui::ModalWindow>();
    b->TranslatableButton2 = button;
    b->TranslatableHorizontalSelector = selector;
    b->TranslatableModalWindowManager = modal;

    // SetText is called directly, with no frame run. The button and the window title take the
    // whole string; the selector splits it at the commas.
    b->SetText("Slow,Fast");
    EXPECT_EQ(button->buttonText, "Slow,Fast");
    EXPECT_EQ(modal->titleText, "Slow,Fast");
    // One part per item; an item without a part keeps its title.
    EXPECT_EQ(selector->items[0].itemTitle, "Slow");
    EXPECT_EQ(selector->items[1].itemTitle, "Fast");
    EXPECT_EQ(selector->items[2].itemTitle, "c");
}

TEST_F(BindingTest, LanguageChangeRetranslatesInactiveBindingsAndStoresTheChoice) {
    auto* active = Bind(TranslateKey::Hello, "");
    // This object stays inactive, so it cannot have been set up by its first frame; the language
    // change has to reach it all the same.
    auto* hidden = Bind(TranslateKey::None, "Twice", false);
    Frames(1);
    // 2 is the number of Farsi, and the same number goes into the preferences, where
    // ApplyStoredLanguage can read it back.
    shared->UpdateLanguage(2);
    EXPECT_EQ(app_.prefs().GetInt("Language"), 2);
    EXPECT_EQ(shared->CurrentLanguage, Language::Farsi);
    EXPECT_EQ(active->TranslatableText->text, "سلام");
    // Every matching entry writes; the last match stays.
    EXPECT_EQ(hidden->TranslatableText->text, "دوم");
}

// ---------------------------------------------------------------- sound

class AudioTest : public AppTest {
protected:
    // The play history is shared and can outlive a fixture, so plays of an earlier test are
    // dropped here.
    AudioTest() { ui::AudioClips::ClearHistory(); }
    // A service built on an inactive object so its tables are in place when it comes to life.
    AudioManger* Make(bool enabled = true) {
        auto* go = engine::GameObject::Create("Audio");
        go->SetActive(false);
        auto* a = go->AddComponent<AudioManger>();
        a->Enabled = enabled;
        // Click is listed twice with different clips; playing by name takes the first. Its 0.4 is
        // the volume the clip is played at.
        a->Sounds = {{"Click", "clip/click", 0.4f}, {"Deal", "clip/deal", 1, 1, true}, {"Click", "clip/other"}};
        a->Coins = {{"Coin1", "clip/coin1"}, {"Coin2", "clip/coin2"}, {"Coin3", "clip/coin3"}};
        auto music = [go](const char* name, bool animator) {
            auto* m = engine::GameObject::Create(name, go);
            auto* src = m->AddComponent<ui::AudioSource>(std::string("music/") + name);
            src->loop = true;
            // The bidding track gets an animation controller and the main track does not, which
            // gives the fades a working case and a refused one. Both are children of the service
            // object and come to life with it.
            if (animator) m->AddComponent<ui::Animator>();
            return src;
        };
        a->BiddingMusic = music("Bidding", true);
        a->MainMusic = music("Main", false);
        go->SetActive(true);
        return a;
    }
    std::vector<std::string> Played() const {
        std::vector<std::string> out;
        for (auto& s : ui::AudioClips::History()) out.push_back(s.clip);
        return out;
    }
};

TEST_F(AudioTest, NamedSoundsPlayUnlessMuted) {
    auto* audio = Make();
    ASSERT_EQ(AudioManger::instance(), audio);
    audio->PlaySound("Click");
    ASSERT_EQ(Played(), std::vector<std::string>{"clip/click"});
    EXPECT_FLOAT_EQ(ui::AudioClips::History().back().volume, 0.4f);

    // Nothing, and no message, for "", an unknown name or any name while muted.
    audio->PlaySound("");
    audio->PlaySound("Nope");
    audio->MakeMuteSound(true);
    audio->PlaySound("Click");
    audio->PlayCoin();
    // A clip passed in directly is held back by the mute as well. The count stays at the one click
    // played before.
    audio->PlaySound(AudioClip{"clip/once"});
    EXPECT_EQ(Played().size(), 1u);
    EXPECT_TRUE(logs.empty());

    audio->MakeMuteSound(false);
    // Stopping an unknown sound warns, where playing one stayed silent; the empty name is silent
    // in both.
    audio->Stop("Nope");
    ASSERT_EQ(Count(engine::LogType::Warning), 1);
    EXPECT_EQ(logs.back().text, "Sound Nope not found");
    audio->Stop("");
    EXPECT_EQ(logs.size(), 1u);
}

TEST_F(AudioTest, CoinSoundIsDrawnFromTheWholeTable) {
    auto* audio = Make();
    // Script fixes the next draws, here indices into the coin table: 2 gives Coin3 and 0 gives
    // Coin1.
    audio->coinRandom().Script({2, 0});
    audio->PlayCoin();
    audio->PlayCoin();
    EXPECT_EQ(Played(), (std::vector<std::string>{"clip/coin3", "clip/coin1"}));
    audio->Coins[1].source.reset();
    audio->coinRandom().Script({1});
    audio->PlayCoin();  // an entry without a source is skipped
    EXPECT_EQ(Played().size(), 2u);
}

TEST_F(AudioTest, MuteSwitchesFollowPreferencesAndTheEnabledFlag) {
    struct Case {
        bool soundKey, musicKey, enabled;
        bool unmuteSound, unmuteMusic;  // the flags after MakeMute*(false)
    };
    // A stored key mutes at start whether Enabled is on or off. With Enabled off, unmuting is
    // refused and the flag comes out true even for music, which was not muted before: false goes
    // to true in the last row.
    for (const auto& c : std::vector<Case>{{false, false, true, false, false},
                                           {true, true, true, false, false},
                                           {true, false, false, true, true}}) {
        // A service already in place would win over the new one, so the previous case's is
        // destroyed at once and not left for the end of the frame.
        if (auto* old = AudioManger::instance()) engine::GameObject::DestroyImmediate(old->gameObject());
        app_.prefs().DeleteAll();
        if (c.soundKey) app_.prefs().SetInt("Sound", 1);
        if (c.musicKey) app_.prefs().SetInt("Music", 1);
        auto* audio = Make(c.enabled);
        EXPECT_EQ(audio->MuteSound, c.soundKey);
        EXPECT_EQ(audio->MuteMusic, c.musicKey);
        audio->MakeMuteSound(false);
        audio->MakeMuteMusic(false);
        EXPECT_EQ(audio->MuteSound, c.unmuteSound);
        EXPECT_EQ(audio->MuteMusic, c.unmuteMusic);
    }
}

TEST_F(AudioTest, MusicFadesAndMuting) {
    auto* audio = Make();
    auto* bidding = audio->BiddingMusic.get();
    audio->FadeIn(bidding);
    EXPECT_TRUE(bidding->isPlaying());
    EXPECT_EQ(bidding->gameObject()->GetComponent<ui::Animator>()->triggerHistory.back(), "FadeIn");

    // Muting stops it at once; unmuting does not restart it; a muted fade-in does nothing.
    audio->MakeMuteMusic(true);
    EXPECT_FALSE(bidding->isPlaying());
    audio->FadeIn(bidding);
    EXPECT_FALSE(bidding->isPlaying());
    audio->MakeMuteMusic(false);
    EXPECT_FALSE(bidding->isPlaying());

    // A fade-out runs even while muted: trigger now, stop 3 s later.
    audio->FadeIn(bidding);
    audio->MakeMuteMusic(true);
    // The mute has just stopped the track and would refuse a fade-in, so it is started directly to
    // have something to fade out.
    bidding->Play();
    audio->FadeOut(bidding);
    EXPECT_EQ(bidding->gameObject()->GetComponent<ui::Animator>()->triggerHistory.back(), "FadeOut");
    // 170 frames are about 2.83 s, short of the 3 s stop; 20 more bring it to about 3.17 s.
    Frames(170, 1.0f / 60);
    EXPECT_TRUE(bidding->isPlaying());
    Frames(20, 1.0f / 60);
    EXPECT_FALSE(bidding->isPlaying());

    // Without an animation controller: a warning and no music.
    audio->MakeMuteMusic(false);
    audio->FadeIn(audio->MainMusic.get());
    EXPECT_FALSE(audio->MainMusic->isPlaying());
    ASSERT_EQ(Count(engine::LogType::Warning), 1);
    EXPECT_EQ(logs.back().text, "AnimatorComponent is not attached to Main");
}

TEST_F(AudioTest, FirstServiceSurvivesScenesAndLaterCopiesGoAway) {
    app_.RegisterScene("Start", [](engine::App&) {});
    app_.RegisterScene("Lobby", [](engine::App&) { engine::GameObject::Create("LobbyThing"); });
    auto* first = Make();
    auto* second = Make();
    // The duplicate is gone once this frame has run, so second must not be used after this line.
    Frames(1);
    EXPECT_EQ(AudioManger::instance(), first);
    EXPECT_EQ(engine::GameObject::FindObjectsOfType<AudioManger>().size(), 1u);
    (void)second;

    app_.LoadScene("Lobby");
    Frames(2);
    EXPECT_EQ(AudioManger::instance(), first);
    EXPECT_NE(engine::GameObject::Find("LobbyThing"), nullptr);

    // Enabling an object plays its sound.
    auto* go = engine::GameObject::Create("Popup");
    go->SetActive(false);
    go->AddComponent<AnimationAudioPlayer>()->AudioName = "Click";
    // Emptied so that the click found afterwards can only come from the activation.
    ui::AudioClips::ClearHistory();
    go->SetActive(true);
    EXPECT_EQ(Played(), std::vector<std::string>{"clip/click"});
}

TEST_F(AudioTest, DefaultServiceHasEverySoundTheAppPlays) {
    auto* audio = AudioManger::CreateDefault();
    for (const char* name : {"Click", "Deal", "CardFlip", "Dagger", "Slam", "Fat", "Bid1", "Bid4", "Score2",
                             "Emoji7", "TickTock", "Victory", "Defeat", "Invite", "Pop", "RankUp"})
        EXPECT_NE(audio->FindAudio(name), nullptr) << name;
    EXPECT_EQ(Count(engine::LogType::Warning), 0);
    // The default service's main track does play on a fade-in, so unlike the hand-built one it
    // must come with an animation controller.
    audio->FadeIn(audio->MainMusic.get());
    EXPECT_TRUE(audio->MainMusic->isPlaying());
}

// ---------------------------------------------------------------- images

// A gateway that only answers picture downloads; everything else is unused here.
class FakeGateway : public PlayFabOperation {
public:
    bool VipStatus() const override { return false; }
    int GetLevel() const override { return 1; }
    void GetLeaderboardAroundMe() override {}
    void RefreshNextReset() override {}
    void AddNewTrophy(int, bool) override {}
    void AddNewXP(int, bool) override {}
    void ReleaseRewards() override {}
    void ResetTrophyAndXP() override {}
    void AddNewOpponent(const std::string&) override {}
    int GetTrophyFarm(const std::string&) const override { return 0; }
    void AddCoin(int) override {}
    bool BeefWithThisPlayerById(const std::string&) const override { return false; }
    // Notes the request and leaves the widget alone, like a download that has not been answered
    // yet.
    void DownloadProfilePicture(const std::string& id, ui::Image*) override { downloads.push_back(id); }
    std::vector<std::string> downloads;
};

// The user-data form of UpdateTexture accepts this local type, so it is generic over the record
// and reads the string from Value.
struct Record {
    std::string Value;
};

class ImageTest : public AppTest {
protected:
    ImageTest() : images(ImageManager::WithDefaultContent()) {
        image = engine::GameObject::Create("Picture")->AddComponent<ui::Image>();
        image->color = {0.2f, 0.2f, 0.2f, 0.5f};
    }
    static ui::TexturePtr Picture(int w = 2) {
        auto t = std::make_shared<ui::Texture>();
        t->width = w;
        t->height = 1;
        t->rgba.assign(static_cast<std::size_t>(w) * 4, 200);
        return t;
    }
    static std::string Jpeg() {
        // A real encoded picture, 4 pixels wide, which is the width looked for after decoding.
        web::Texture t(4, 4);
        return web::Base64::Encode(t.EncodeToJPG());
    }
    ImageManager images;
    ui::Image* image = nullptr;
};

TEST_F(ImageTest, ProfilePictureComesFromTheRightPlace) {
    FakeGateway gateway;
    // The gateway lives on this test's stack while the instance pointer is static, so the pointer
    // has to be cleared again before the test returns; the last part does that.
    PlayFabOperation::instance() = &gateway;
    PlayFabOperation::ID() = "ME";
    auto cached = Picture();
    images.CachedImages.Set("C", cached);
    images.NoImageCache = {"N", "ME"};

    struct Case {
        std::string id;
        std::string sprite;         // expected sprite when no texture is shown
        ui::TexturePtr texture;     // expected texture
        std::vector<std::string> downloads;
    };
    // The own id is decided before the no-picture list is asked. An empty id means a bot. Only the
    // id known to neither the cache nor the list is sent to the gateway, and its row keeps the
    // sprite set before.
    const std::vector<Case> cases = {
        {"ME", images.DefaultPicture, nullptr, {}},  // own id: own picture (none) even though listed
        {"", images.BotPicture, nullptr, {}},
        {"C", "", cached, {}},
        {"N", images.DefaultPicture, nullptr, {}},
        {"X", "before", nullptr, {"X"}},  // the gateway answers later; the widget keeps its picture
    };
    for (const auto& c : cases) {
        image->SetSprite("before");
        // Fully transparent, so white afterwards shows that the tint was reset, which happens even
        // while a download is pending.
        image->color = {0, 0, 0, 0};
        gateway.downloads.clear();
        images.UpdateProfilePic(image, c.id);
        EXPECT_EQ(image->texture, c.texture) << c.id;
        if (!c.texture) {
            EXPECT_EQ(image->sprite, c.sprite) << c.id;
        }
        EXPECT_EQ(gateway.downloads, c.downloads) << c.id;
        EXPECT_EQ(image->color, engine::Color::white()) << c.id;
    }
    gateway.ProfilePicture = "Picture/Own";
    // The own picture comes from the gateway's field and is not stored in the cache, so a change
    // to it shows at the next call.
    images.UpdateProfilePic(image, "ME");
    EXPECT_EQ(image->sprite, "Picture/Own");
    EXPECT_FALSE(images.CachedImages.ContainsKey("ME"));

    // Without a gateway nothing is fetched and the widget keeps its picture.
    PlayFabOperation::instance() = nullptr;
    image->SetSprite("before");
    images.UpdateProfilePic(image, "Y");
    EXPECT_EQ(image->sprite, "before");
    images.UpdateProfilePic(nullptr, "Y");
}

TEST_F(ImageTest, CacheDropsItsOldestPictureOnlyWhenMoreThanTheLimitAreHeld) {
    // The size is tested before adding, so the cache settles at 501: with 500 held one more goes
    // in freely, and with 501 held the oldest goes out first.
    for (int i = 0; i < 501; ++i) images.UpdateTexture(Picture(), "id" + std::to_string(i), image);
    EXPECT_EQ(images.CachedImages.Count(), 501);
    EXPECT_TRUE(images.CachedImages.ContainsKey("id0"));
    // The 502nd distinct picture evicts the first one.
    auto last = Picture(3);
    images.UpdateTexture(last, "id501", image);
    EXPECT_EQ(images.CachedImages.Count(), 501);
    EXPECT_FALSE(images.CachedImages.ContainsKey("id0"));
    EXPECT_TRUE(images.CachedImages.ContainsKey("id1"));
    EXPECT_EQ(image->texture, last);
    // A known id is replaced in place once the cache is back at its limit.
    images.UpdateTexture(Picture(), "id1", image);
    EXPECT_EQ(images.CachedImages.Count(), 501);
    EXPECT_EQ(images.CachedImages.GetKeyAtIndex(0), "id2");
    // A picture whose widget is gone is still kept for the next display.
    images.UpdateTexture(Picture(), "other", nullptr);
    EXPECT_TRUE(images.CachedImages.ContainsKey("other"));
    EXPECT_EQ(images.CachedImages.Count(), 501);
}

TEST_F(ImageTest, NoPictureSetEmptiesOnceOverTheLimit) {
    for (int i = 0; i < 501; ++i) images.SetDefaultPicture("id" + std::to_string(i), image);
    EXPECT_EQ(images.NoImageCache.size(), 501u);
    // Here the whole set is emptied rather than its oldest entry: with 501 ids held, the next call
    // clears them and leaves just its own.
    images.SetDefaultPicture("id501", image);
    EXPECT_EQ(images.NoImageCache, std::set<std::string>{"id501"});
    EXPECT_EQ(image->sprite, images.DefaultPicture);
}

TEST_F(ImageTest, PictureFromUserData) {
    using Data = std::map<std::string, Record>;
    struct Case {
        std::string name;
        Data data;
        bool cached;
    };
    const std::vector<Case> cases = {
        {"accepted", {{"ProfilePictureAccepted", {"Y"}}, {"ProfilePicture", {Jpeg()}}}, true},
        {"not accepted", {{"ProfilePictureAccepted", {"N"}}, {"ProfilePicture", {Jpeg()}}}, false},
        {"no acceptance", {{"ProfilePicture", {Jpeg()}}}, false},
        {"no picture", {{"ProfilePictureAccepted", {"Y"}}}, false},
        {"not base64", {{"ProfilePictureAccepted", {"Y"}}, {"ProfilePicture", {"%%%"}}}, false},
        {"not an image", {{"ProfilePictureAccepted", {"Y"}}, {"ProfilePicture", {"aGVsbG8="}}}, false},
    };
    for (const auto& c : cases) {
        images.CachedImages.Clear();
        images.NoImageCache.clear();
        image->SetSprite("before");
        images.UpdateTexture(c.data, "P", image);
        EXPECT_EQ(images.CachedImages.ContainsKey("P"), c.cached) << c.name;
        // Just the accepted, decodable picture reaches the cache. In the other cases the id joins
        // the no-picture list and the widget shows the default, so an id ends up in one of the two
        // and not in both.
        EXPECT_EQ(images.NoImageCache.count("P") == 1, !c.cached) << c.name;
        if (c.cached) {
            ASSERT_TRUE(image->texture) << c.name;
            EXPECT_EQ(image->texture->width, 4);
        } else {
            EXPECT_EQ(image->sprite, images.DefaultPicture) << c.name;
        }
    }
    // Bad user data counts as having no picture, not as an error.
    EXPECT_EQ(app_.log().ErrorCount(), 0u);
}

TEST_F(ImageTest, RankBadgesAndVipOutline) {
    images.InitializeVipEffects();
    // There is one effect per rank colour, so the badge index also picks the outline.
    ASSERT_EQ(images.VipEffects.size(), images.RankVIPColors.size());
    EXPECT_FLOAT_EQ(images.CancelVipEffects->GetFloat("_OutlineAlpha"), 0);
    EXPECT_EQ(images.VipEffects[2]->GetColor("_OutlineColor"), images.RankVIPColors[2]);

    const int last = static_cast<int>(images.Ranks.size()) - 1;
    struct Case {
        int level;
        int badge;
    };
    // The badge is the level divided by 10, rounded down and held at the last one: 9 gives 0, 19
    // gives 1, and 5000 gives the top badge.
    for (auto c : std::vector<Case>{{0, 0}, {9, 0}, {10, 1}, {19, 1}, {10 * last, last}, {5000, last}}) {
        // Hidden first, so the check below proves that drawing a rank also shows the widget.
        image->gameObject()->SetActive(false);
        images.DrawRank(image, c.level, true);
        EXPECT_EQ(image->sprite, images.Ranks[static_cast<std::size_t>(c.badge)]) << c.level;
        EXPECT_TRUE(image->gameObject()->activeSelf());
        EXPECT_EQ(image->material, images.VipEffects[static_cast<std::size_t>(c.badge)]);
        EXPECT_FLOAT_EQ(image->material->GetFloat("_OutlineAlpha"), 1);
        images.DrawRank(image, c.level, false);
        // A player without VIP gets the shared material with outline alpha 0 and not an empty one,
        // so a widget reused after a VIP player loses the outline.
        EXPECT_EQ(image->material, images.CancelVipEffects);
    }
    images.DrawTier(image, Tier::Hematite);
    EXPECT_EQ(image->sprite, "Tier/8");
    EXPECT_EQ(images.CardFront[3].Cards[53], "CardFront/3/53");
    images.SetBotPicture(image);
    EXPECT_EQ(image->sprite, images.BotPicture);
    images.EmptySpot(image);
    EXPECT_EQ(image->sprite, images.EmptySpotTexture);
    images.ResetPicture(image);
    EXPECT_EQ(image->sprite, images.LoadingPicture);
}

}  // namespace
