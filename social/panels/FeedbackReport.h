#pragma once
// One feedback report as the feedback form builds it: a title, the board category it is filed
// under, sections of lines ordered by their sort order, and text attachments.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

struct FeedbackSection {
    std::string Title;
    int SortOrder = 0;
    std::vector<std::string> Lines;
};

struct FeedbackAttachment {
    std::string Name;
    std::string Text;  // UTF-8
};

class FeedbackReport {
public:
    std::string Title;
    std::string CategoryId;
    std::string CategoryName;
    std::vector<FeedbackSection> Sections;
    std::vector<FeedbackAttachment> Attachments;

    // The section of that title, added with the sort order when missing.
    FeedbackSection& AddSection(const std::string& title, int sortOrder);
    const FeedbackSection* FindSection(const std::string& title) const;
    void Attach(const std::string& name, const std::string& text);
    // Every text passed through the scrubber, with the exact secrets the app knows.
    void Scrub(const std::vector<std::string>& knownSecrets);
    // The record "SendFeedback" takes.
    nlohmann::json ToJson() const;
};
