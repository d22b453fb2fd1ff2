#pragma once
// Room property keys, the ready key, limits and the lobby's option tables.
#include <array>
#include <cstdint>

struct LobbyVar {
    static constexpr const char* Started = "St";
    static constexpr const char* PLAYER_READY = "PR";
    static constexpr const char* HostName = "RN";
    static constexpr const char* GameType = "GT";
    static constexpr const char* Spectate = "SP";
    static constexpr const char* OpenTable = "OT";
    static constexpr const char* FriendlyTable = "FT";
    static constexpr const char* PrivateTable = "PT";
    static constexpr const char* TimeOut = "TO";
    static constexpr const char* Score = "SC";
    static constexpr const char* RoomLevel = "RL";
    static constexpr const char* ScoreType = "ST";
    static constexpr const char* ChatAllowed = "CA";
    static constexpr const char* TimeFormat = "O";

    static constexpr int MIN_NAME_LENGTH = 6;
    static constexpr int MAX_NAME_LENGTH = 30;
    static constexpr int NOT_SET = -1;
    static constexpr std::uint8_t MaxPlayers = 16;
    static constexpr int EmptyRoomTtl = 120000;  // milliseconds
    static constexpr int ReferralBonus = 500;

    // Indexed by "SC".
    static constexpr std::array<int, 4> JokerScore{400, 800, 1400, 2400};
    static constexpr std::array<int, 4> NormalScore{365, 665, 1165, 2165};
    static constexpr std::array<int, 4> HokmScore{3, 5, 7, 10};
    static constexpr std::array<int, 4> VictoryTrophy{5, 10, 20, 30};
    static constexpr std::array<int, 4> DefeatTrophy{1, 2, 5, 8};

    // XP taken by the leaver penalty (per-app, starts at 0).
    static int& PenaltyXP();

    // Seconds per turn, indexed by "TO".
    static constexpr std::array<float, 3> GameTimeout{40.0f, 20.0f, 8.0f};
};
