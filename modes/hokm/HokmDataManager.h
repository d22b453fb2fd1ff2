#pragma once
// The data manager of both Hokm tables: the two Hokm records, follow-suit legality, the random
// legal card, the end of a hand at a team's seventh trick, the hakem (kept in the record as
// `CurrentLeader`) and the weighted deal of the 32 cards left after the hakem has chosen trump.
//
// The weighted deal gives each card to a seat drawn with weights by how many cards of the card's
// suit the seat already holds: `ProbabilityDistribution[n]` for n held, 0.0001 past the end of the
// table, 0 for a full seat. The weights come from the title data "CardDistribution" when the
// gateway has it.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/data/AbstractDataManager.h"
#include "modes/hokm/HokmData.h"

class HokmDataManager : public AbstractDataManager {
public:
    using AbstractDataManager::SetCurrentLeader;

    HokmDataManager();

    std::shared_ptr<Hokm::ProtectedData> HokmData;        // same object as Data
    std::shared_ptr<Hokm::ProtectedData> HokmDataClient;  // same object as ClientData
    // Deal weight by the number of cards of the dealt suit a seat already holds.
    std::vector<float> ProbabilityDistribution{1.f, 1.f};

    void initialize(int TotalNumberOfCards, bool solo_play) override;
    // The weighted deal of the whole server pool; the hands stay unsorted, new cards last.
    void DealCardsToPlayers() override;
    // A team holds seven tricks.
    bool RoundFinished() override;
    // A random card of the seat's hand, of the led suit when it holds one.
    std::uint8_t SelectRandomCard(int player) override;
    // The turn seat holds the card and follows the led suit when it can.
    bool CanPlayThisCard(std::uint8_t selectedCard) override;
    int GetCurrentLeader(bool server) override;
    // Writes the hakem into the server record only.
    void SetCurrentLeader(int player) override;
    // Writes the record dump in debug builds only: it shows every hand.
    void ShowBackendLog(bool server) override;

    // Each seat's chance of the next card of `suit`, in seat order; all 0 when no seat with room
    // has any weight.
    std::vector<float> CalculateWeights(Suits suit);
    // Draws an index by the given chances.
    int ChoosePlayer(const std::vector<float>& probabilities);

    // Parses a "CardDistribution" value: comma-separated numbers with a decimal point. No value
    // and the reason when a piece is not a finite number.
    static std::optional<std::vector<float>> ParseCardDistribution(const std::string& text, std::string* error);

private:
    Hokm::ProtectedData& HokmRecord(bool server) { return server ? *HokmData : *HokmDataClient; }
    Cards dealPool_;
    void ReadCardDistribution();
};
