#pragma once
// The translation asset: every visible text of the app is looked up here by name or by
// TranslateKey and comes back in English or Persian.
//
// One asset serves the whole app (Localization::Default(), per app). Its content is the table
// data/localization.json, read on first use:
//   { "Words":   [ {"key": "Back", "English": "...", "Farsi": "..."},
//                  {"Name": "PointsUs", "English": "...", "Farsi": "..."} ],
//     "Phrases": [ ...same shape... ],
//     "StateTrans": [ {"state": "JoinedLobby", "English": "...", "Farsi": "..."} ],
//     "TierTrans":  [ {"tier": "Diamond", "English": "...", "Farsi": "..."} ],
//     "DefaultEnglishPhrases": [7 texts], "DefaultPersianPhrases": [7 texts] }
// An entry with a "key" and no "Name" is also reachable by the key's name. The table is found
// through the environment variable CARDTABLE_DATA_DIR, else data/ below the working directory,
// else the source tree's data/ folder.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/presentation/Language.h"
#include "core/presentation/Tier.h"
#include "core/presentation/TranslateKey.h"
#include "platform/net/ClientState.h"

// One translation entry.
struct word {
    std::string Name;
    TranslateKey key = TranslateKey::None;
    std::string English;
    std::string Farsi;
};

// Text of one connection state of the room networking client, by the state's name.
struct state_trans {
    std::string state;
    std::string English;
    std::string Farsi;
};

struct tier_trans {
    Tier tier = Tier::Diamond;
    std::string English;
    std::string Farsi;
};

class Localization {
public:
    Language CurrentLanguage = Language::None;
    std::vector<word> Words;
    std::vector<word> Phrases;
    std::vector<state_trans> StateTrans;
    std::vector<tier_trans> TierTrans;
    std::vector<std::string> DefaultEnglishPhrases;
    std::vector<std::string> DefaultPersianPhrases;

    // First Words, then Phrases entry with that name / key; "" when none matches.
    std::string Translate(std::string_view name) const;
    std::string Translate(const char* name) const { return Translate(std::string_view(name ? name : "")); }
    std::string Translate(const std::string& name) const { return Translate(std::string_view(name)); }
    std::string Translate(TranslateKey key) const;
    // A key other than None is looked up alone (no fall-back to the name); with None a non-empty
    // name is looked up by name.
    std::string Translate(TranslateKey key, std::string_view name) const;
    std::string Translate(const word& entry) const;
    // English or Persian by the current language; "" with language None or without an entry.
    std::string TranslateState(std::string_view stateName) const;
    std::string Translate(net::ClientState state) const { return TranslateState(net::ToString(state)); }
    std::string Translate(Tier tier) const;

    std::vector<std::string> GetDefaultMessages() const;

    // 1 English, 2 Farsi: makes it current, stores it under "Language", re-translates the scenes.
    void UpdateLanguage(int language);
    // Re-translates every translation binding of the current app, inactive ones included.
    void TranslateEverything() const;
    // Applies the stored "Language" when it names English or Farsi; false when none is stored.
    bool ApplyStoredLanguage();

    // ---- content ----
    // Replaces the content with a table in the format above. A malformed table is logged as an
    // error and leaves the content as it was; a malformed entry is logged and skipped.
    bool LoadFromJson(std::string_view text);
    bool LoadFromFile(const std::string& path);
    // Where the app's table is read from.
    static std::string DefaultTablePath();

    // The app's asset, loaded from DefaultTablePath() on first use.
    static Localization& Default();
    // Replaces the app's asset (tests, a second table).
    static void SetDefault(std::shared_ptr<Localization> asset);
    // Every translation asset of the app.
    static std::vector<Localization*> Loaded();

private:
    const word* Find(std::string_view name) const;
    const word* Find(TranslateKey key) const;
};
