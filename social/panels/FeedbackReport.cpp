/*
 * Collects the parts of one report and turns them into JSON. Sections are looked up by exact
 * title, so several contributors can write into the same one; Scrub rewrites the texts in place
 * and has to run before ToJson, which copies them as they stand.
 */
#include "social/panels/FeedbackReport.h"

#include "platform/backend/FeedbackScrubber.h"

// An existing section keeps its first sort order. The reference points into the vector and holds
// until a further section is added.
FeedbackSection& FeedbackReport::AddSection(const std::string& title, int sortOrder) {
    for (auto& s : Sections)
        if (s.Title == title) return s;
    Sections.push_back({title, sortOrder, {}});
    return Sections.back();
}

const FeedbackSection* FeedbackReport::FindSection(const std::string& title) const {
    for (const auto& s : Sections)
        if (s.Title == title) return &s;
    return nullptr;
}

void FeedbackReport::Attach(const std::string& name, const std::string& text) { Attachments.push_back({name, text}); }

void FeedbackReport::Scrub(const std::vector<std::string>& knownSecrets) {
    auto scrub = [&](std::string& s) { s = backend::FeedbackScrubber::Scrub(s, knownSecrets); };
    scrub(Title);
    for (auto& s : Sections)
        for (auto& l : s.Lines) scrub(l);
    for (auto& a : Attachments) scrub(a.Text);
}

// Sections go out in the order they were added, with SortOrder beside them.
nlohmann::json FeedbackReport::ToJson() const {
    nlohmann::json sections = nlohmann::json::array();
    for (const auto& s : Sections) sections.push_back({{"Title", s.Title}, {"SortOrder", s.SortOrder}, {"Lines", s.Lines}});
    nlohmann::json attachments = nlohmann::json::array();
    for (const auto& a : Attachments) attachments.push_back({{"Name", a.Name}, {"Text", a.Text}});
    return {{"Title", Title},
            {"Category", CategoryName},
            {"CategoryId", CategoryId},
            {"Sections", std::move(sections)},
            {"Attachments", std::move(attachments)}};
}
