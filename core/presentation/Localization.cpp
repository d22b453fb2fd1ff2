/*
 * Loads the translation table and answers text lookups in the current language. Default() creates
 * the per-app asset on first use and fills it through DefaultTablePath, LoadFromFile and
 * LoadFromJson; the lookups then search its lists in table order. UpdateLanguage changes the
 * language and pushes new text into the live LocalizationKey bindings, while ApplyStoredLanguage
 * only sets it, leaving bindings to read it when they start. A failed lookup gives an empty
 * string, not an error.
 */
#include "core/presentation/Localization.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "core/presentation/LocalizationKey.h"
#include "platform/engine/App.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

namespace {

struct LocalizationStatics {
    std::shared_ptr<Localization> asset;
};

// Language None reads as English here, whereas TranslateState and the tier lookup return an empty
// text for it. The result refers to one of the arguments, so they must outlive it.
const std::string& Pick(const Localization& l, const std::string& english, const std::string& farsi) {
    return l.CurrentLanguage == Language::Farsi ? farsi : english;
}

std::string TextField(const nlohmann::json& e, const char* field) {
    auto it = e.find(field);
    if (it == e.end() || !it->is_string()) return {};
    return it->get<std::string>();
}

// Reads one entry list; entries that are not objects or name an unknown key are skipped.
std::vector<word> ReadWords(const nlohmann::json& doc, const char* list) {
    std::vector<word> out;
    auto it = doc.find(list);
    if (it == doc.end()) return out;
    if (!it->is_array()) {
        engine::Debug::LogError(std::string("Translation table: ") + list + " is not a list");
        return out;
    }
    for (const auto& e : *it) {
        if (!e.is_object()) {
            engine::Debug::LogError(std::string("Translation table: an entry of ") + list + " is not an object");
            continue;
        }
        word w;
        w.Name = TextField(e, "Name");
        std::string keyName = TextField(e, "key");
        if (!keyName.empty()) {
            auto k = TranslateKeyFromName(keyName);
            if (!k) {
                engine::Debug::LogError("Translation table: unknown key " + keyName);
                continue;
            }
            w.key = *k;
            if (w.Name.empty()) w.Name = keyName;
        }
        w.English = TextField(e, "English");
        w.Farsi = TextField(e, "Farsi");
        out.push_back(std::move(w));
    }
    return out;
}

std::vector<std::string> ReadTexts(const nlohmann::json& doc, const char* list) {
    std::vector<std::string> out;
    auto it = doc.find(list);
    if (it == doc.end() || !it->is_array()) return out;
    // An element that is not a string becomes an empty text instead of being dropped, so later
    // texts keep their positions: "a", 5, "b" gives "a", "", "b".
    for (const auto& e : *it) out.push_back(e.is_string() ? e.get<std::string>() : std::string());
    return out;
}

}  // namespace

// ---- lookups ----

const word* Localization::Find(std::string_view name) const {
    // The first match wins, so a duplicate further on is not reached. The pointer leads into the
    // asset's own vectors and goes stale once LoadFromJson replaces them.
    for (const auto* list : {&Words, &Phrases})
        for (const auto& w : *list)
            if (w.Name == name) return &w;
    return nullptr;
}

const word* Localization::Find(TranslateKey key) const {
    for (const auto* list : {&Words, &Phrases})
        for (const auto& w : *list)
            if (w.key == key) return &w;
    return nullptr;
}

std::string Localization::Translate(std::string_view name) const {
    const word* w = Find(name);
    return w ? Translate(*w) : std::string();
}

std::string Localization::Translate(TranslateKey key) const {
    const word* w = Find(key);
    return w ? Translate(*w) : std::string();
}

std::string Localization::Translate(TranslateKey key, std::string_view name) const {
    // None has to be kept out of the key lookup: entries without a key are stored with None, so
    // the first of them would match.
    if (key != TranslateKey::None) return Translate(key);
    if (!name.empty()) return Translate(name);
    return {};
}

std::string Localization::Translate(const word& entry) const { return Pick(*this, entry.English, entry.Farsi); }

std::string Localization::TranslateState(std::string_view stateName) const {
    for (const auto& s : StateTrans) {
        if (s.state != stateName) continue;
        if (CurrentLanguage == Language::English) return s.English;
        if (CurrentLanguage == Language::Farsi) return s.Farsi;
        return {};
    }
    return {};
}

std::string Localization::Translate(Tier tier) const {
    for (const auto& t : TierTrans) {
        if (t.tier != tier) continue;
        if (CurrentLanguage == Language::English) return t.English;
        if (CurrentLanguage == Language::Farsi) return t.Farsi;
        return {};
    }
    return {};
}

std::vector<std::string> Localization::GetDefaultMessages() const {
    return CurrentLanguage == Language::Farsi ? DefaultPersianPhrases : DefaultEnglishPhrases;
}

// ---- language ----

void Localization::UpdateLanguage(int language) {
    // Set before TranslateEverything, which reads CurrentLanguage through Translate; the other way
    // round the bindings would get the old language's text.
    CurrentLanguage = static_cast<Language>(language);
    engine::App::Current().prefs().SetInt("Language", language);
    TranslateEverything();
}

bool Localization::ApplyStoredLanguage() {
    auto& prefs = engine::App::Current().prefs();
    if (!prefs.HasKey("Language")) return false;
    int stored = prefs.GetInt("Language");
    // Only 1 and 2 pass: 0 is None, and LanguageCount, 3, is one past the last value. On false
    // CurrentLanguage stays as it was.
    if (stored <= 0 || stored >= LanguageCount) return false;
    CurrentLanguage = static_cast<Language>(stored);
    return true;
}

void Localization::TranslateEverything() const {
    for (auto* binding : engine::GameObject::FindObjectsOfType<LocalizationKey>(true)) {
        // Every match writes, so when several entries match the last one's text stays.
        for (const auto* list : {&Words, &Phrases})
            for (const auto& w : *list) {
                // A match on either field is enough, unlike Translate(key, name), where a key
                // shuts out the name. Empty names and None are excluded, or bindings would match
                // entries that merely lack the same field.
                bool byName = !binding->Name.empty() && binding->Name == w.Name;
                bool byKey = binding->key != TranslateKey::None && binding->key == w.key;
                if (byName || byKey) binding->SetText(Translate(w));
            }
    }
}

// ---- content ----

bool Localization::LoadFromJson(std::string_view text) {
    // Passing false turns off exceptions, so bad syntax comes back as a discarded value. The
    // content is first touched after this check, which is why a failed load keeps the old table.
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        engine::Debug::LogError("Translation table is not valid JSON");
        return false;
    }
    // From here each list is replaced, so one that is absent from the document ends up empty.
    Words = ReadWords(doc, "Words");
    Phrases = ReadWords(doc, "Phrases");

    StateTrans.clear();
    if (auto it = doc.find("StateTrans"); it != doc.end() && it->is_array())
        for (const auto& e : *it)
            if (e.is_object())
                StateTrans.push_back({TextField(e, "state"), TextField(e, "English"), TextField(e, "Farsi")});

    TierTrans.clear();
    if (auto it = doc.find("TierTrans"); it != doc.end() && it->is_array())
        for (const auto& e : *it) {
            if (!e.is_object()) continue;
            auto tier = TierFromName(TextField(e, "tier"));
            if (!tier) {
                engine::Debug::LogError("Translation table: unknown tier " + TextField(e, "tier"));
                continue;
            }
            TierTrans.push_back({*tier, TextField(e, "English"), TextField(e, "Farsi")});
        }

    DefaultEnglishPhrases = ReadTexts(doc, "DefaultEnglishPhrases");
    DefaultPersianPhrases = ReadTexts(doc, "DefaultPersianPhrases");
    return true;
}

bool Localization::LoadFromFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        engine::Debug::LogError("Translation table not found: " + path);
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return LoadFromJson(text.str());
}

std::string Localization::DefaultTablePath() {
    namespace fs = std::filesystem;
    const char* file = "localization.json";
    // An unset or empty variable falls through. The named folder is used directly, without data/
    // below it and without checking that the file exists; LoadFromFile reports a missing one.
    if (const char* dir = std::getenv("CARDTABLE_DATA_DIR"); dir && *dir) return (fs::path(dir) / file).string();
    std::error_code ec;
    fs::path local = fs::path("data") / file;
    if (fs::exists(local, ec)) return local.string();
    return (fs::path(CARDTABLE_SOURCE_DIR) / "data" / file).string();
}

Localization& Localization::Default() {
    auto& st = engine::App::Current().Statics<LocalizationStatics>();
    // The asset is stored before the load, so a failed load leaves an empty one in place: lookups
    // then return empty texts and later calls do not read the file again.
    if (!st.asset) {
        st.asset = std::make_shared<Localization>();
        st.asset->LoadFromFile(DefaultTablePath());
    }
    return *st.asset;
}

void Localization::SetDefault(std::shared_ptr<Localization> asset) {
    // A null pointer makes the next Default() read the table file again. References handed out
    // earlier dangle once the old asset loses its last owner.
    engine::App::Current().Statics<LocalizationStatics>().asset = std::move(asset);
}

std::vector<Localization*> Localization::Loaded() { return {&Default()}; }
