#pragma once
// Custom property keys of room players (some also used on rooms).

struct PhotonVar {
    static constexpr const char* PlayerID = "PlayerID";
    static constexpr const char* PlayerLevel = "PlayerLevel";
    static constexpr const char* VIP = "VIP";
    static constexpr const char* POSITION = "Position";
    static constexpr const char* RESERVE = "ReserveSpot";
    static constexpr const char* Progress = "Progress";
    static constexpr const char* Players = "Players";  // prefix, followed by the seat number 0..3
    static constexpr const char* XP = "XP";
};
