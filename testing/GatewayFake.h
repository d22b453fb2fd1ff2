#pragma once
// A backend gateway for the diagnostics and web-utility tests: title data, debug flag and
// pictures asked for, nothing else.
#include <string>
#include <vector>

#include "core/services/PlayFabOperation.h"

struct GatewayFake : PlayFabOperation {
    std::vector<std::string> pictureRequests;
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
    void DownloadProfilePicture(const std::string& id, ui::Image*) override { pictureRequests.push_back(id); }
};
