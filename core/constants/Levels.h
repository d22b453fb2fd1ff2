#pragma once
// Player level needed for a feature or a cosmetic item.
#include <array>

struct Levels {
    static constexpr int QuickMessages = 10;
    static constexpr int Referral = 5;
    static constexpr int ProMatch = 5;
    static constexpr int Store = 1;
    static constexpr int VIP = 2;
    static constexpr int ProfilePicture = 3;
    static constexpr int JoinClan = 5;
    static constexpr int CreateClan = 15;
    static constexpr int ChangeName = 3;
    static constexpr int AcceptTerms = 10;
    static constexpr int TransferAccount = 5;

    // By item index of each cosmetic set.
    static constexpr std::array<int, 9> CardFront{0, 10, 20, 30, 40, 50, 60, 70, 80};
    static constexpr std::array<int, 20> CardBack{0,  3,  5,  8,  11, 14, 17, 20, 23, 26,
                                                  30, 40, 50, 60, 70, 72, 74, 76, 78, 80};
    static constexpr std::array<int, 10> BackGround{0, 5, 10, 15, 20, 25, 30, 40, 50, 60};
};
