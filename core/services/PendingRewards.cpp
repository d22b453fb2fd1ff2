#include "core/services/PendingRewards.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "core/constants/Constants.h"
#include "core/constants/Keys.h"
#include "core/crypto/AES.h"
#include "platform/engine/App.h"
#include "platform/engine/Log.h"

void PendingRewards::Store(const char* key, int value) {
    try {
        engine::App::Current().prefs().SetString(key, AES::EncryptString(std::to_string(value)));
    } catch (const std::exception& e) {
        engine::Debug::LogException(e);
    }
}

void PendingRewards::AddNewTrophy(int value, bool friendly) {
    NewTrophy += value;
    if (!friendly) NewTrophy += 2;
    if (NewTrophy > Constants::RELEASE_REWARDS_THRESHOLD) {
        EarnRewards = true;
        Store(Keys::TrophyEarn, NewTrophy);
    }
}

void PendingRewards::AddNewXP(int value, bool friendly) {
    NewXP += value;
    if (!friendly) NewXP += 1;
    if (NewXP > Constants::RELEASE_REWARDS_THRESHOLD) {
        EarnRewards = true;
        Store(Keys::XPEarn, NewXP);
    }
}

void PendingRewards::ReleaseRewards(bool vip) {
    if (NewXP > 0 || NewTrophy > 0) {
        engine::Debug::Log("Releasing Rewards");
        if (!EarnRewards && vip) NewXP += NewXP / 10;
        EarnRewards = true;
    }
    Store(Keys::TrophyEarn, NewTrophy);
    Store(Keys::XPEarn, NewXP);
}

void PendingRewards::ResetTrophyAndXP() {
    NewTrophy = 0;
    NewXP = 0;
    PenaltyRelieve = 0;
    auto& prefs = engine::App::Current().prefs();
    prefs.DeleteKey(Keys::XPEarn);
    prefs.DeleteKey(Keys::TrophyEarn);
}

bool PendingRewards::Restore() {
    auto& prefs = engine::App::Current().prefs();
    auto read = [&](const char* key, int& out) {
        if (!prefs.HasKey(key)) return true;
        try {
            const std::string text = AES::DecryptString(prefs.GetString(key));
            std::size_t used = 0;
            const int value = std::stoi(text, &used);
            if (used != text.size()) throw std::invalid_argument("not a whole number: " + text);
            out = value;
            return true;
        } catch (const std::exception& e) {
            engine::Debug::LogException(e);
            return false;
        }
    };
    return read(Keys::TrophyEarn, NewTrophy) && read(Keys::XPEarn, NewXP);
}

void PendingRewards::AddNewOpponent(const std::string& id, const std::string& ownId) {
    if (id.empty() || id == ownId) return;
    NewOpponents.insert(id);
}

int PendingRewards::TrophyFarm(const std::vector<std::string>& recentOpponents, const std::string& id,
                               const std::string& ownId) {
    if (id.empty() || id == ownId) return 0;
    const auto seen = std::count(recentOpponents.begin(), recentOpponents.end(), id);
    if (seen < 2) return 2;
    if (seen < 4) return 1;
    return 0;
}
