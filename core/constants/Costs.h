/*
 * Lists coin prices as compile-time constants: single prices first, then one price list for each
 * kind of cosmetic item.
 */
#pragma once
// Coin prices.
#include <array>

struct Costs {
    static constexpr int ShelemGame = 40;
    static constexpr int HokmGame = 30;
    static constexpr int ProfilePicture = 1000;
    static constexpr int ClanCreate = 5000;
    static constexpr int ChangeName = 3000;

    // In all three lists the first entry is free and prices never fall. Array sizes are fixed, so
    // a forgotten price would become a 0 at the end.
    static constexpr std::array<int, 12> CardFront{0,     5000,  7000,  17000, 23000, 28000,
                                                   32000, 37000, 45000, 50000, 60000, 60000};
    static constexpr std::array<int, 26> CardBack{
        0,     1000,  1500,  2000,  2500,  3000,  4000,  5000,  6000,  7000,  8000,  10000, 12000,
        14000, 16000, 18000, 18000, 20000, 20000, 20000, 25000, 25000, 28000, 30000, 30000, 30000};
    static constexpr std::array<int, 10> BackGround{0,     2000,  4000,  6000,  9000,
                                                    13000, 18000, 24000, 30000, 37000};
};
