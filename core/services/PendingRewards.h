#pragma once
// The trophies and XP a player earns during games, held until the lobby deposits them. Amounts
// above the release threshold, and everything at a game's end, are mirrored as AES text in the
// stored preferences so that a crash or a closed app loses nothing. The backend gateway keeps one
// and forwards its table operations to it.
#include <set>
#include <string>
#include <vector>

class PendingRewards {
public:
    int NewTrophy = 0;
    int NewXP = 0;
    // Set by the threshold or a game's end; while set, a release adds no VIP tenth.
    bool EarnRewards = false;
    // XP given back after a leaver penalty was lifted.
    int PenaltyRelieve = 0;
    // Opponents met since the recent-opponents list was last updated.
    std::set<std::string> NewOpponents;

    // Adds to the pending amount, plus 2 trophies (1 XP) at a table that is not friendly; above
    // the threshold the rewards are marked earned and the amount is stored.
    void AddNewTrophy(int value, bool friendly);
    void AddNewXP(int value, bool friendly);
    // End of a game: with something pending, a VIP player whose rewards were not yet marked gets
    // a tenth more XP (integer division), and the rewards are marked; both amounts are stored.
    void ReleaseRewards(bool vip);
    // Drops both amounts and the relief and deletes their stored copies.
    void ResetTrophyAndXP();
    // Reads the stored copies back; a copy that does not decrypt or parse is logged and ends the
    // restore. False when something was refused.
    bool Restore();

    // Adds the id unless it is empty or the player's own.
    void AddNewOpponent(const std::string& id, const std::string& ownId);
    // What beating that opponent is worth: 0 for an empty id or the own id, else 2, 1 or 0 when
    // it stands in the recent opponents fewer than 2 times, 2 or 3 times, or more often.
    static int TrophyFarm(const std::vector<std::string>& recentOpponents, const std::string& id,
                          const std::string& ownId);

private:
    static void Store(const char* key, int value);
};
