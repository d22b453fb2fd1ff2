#pragma once
// Fixed numbers and names of the card table. The few entries that the tables adjust at creation
// are per-app variables reached through functions of the same name.
#include <array>
#include <cstdint>

struct Constants {
    // ---- card layout (per-app, adjusted by the tables on creation) ----
    static float& CARD_POSITION_OFFSET_WIDE();   // starts at 2.0
    static float& CARD_POSITION_OFFSET_TIGHT();  // starts at 0.2
    static float& CARD_SCALE_DOWN();             // starts at 1.0

    static constexpr float CARD_POSITION_OFFSET_NORMAL = 0.8f;
    static constexpr float DECK_CARD_POSITION_OFFSET = 0.2f;
    static constexpr float CARD_SELECTED_OFFSET = 0.6f;
    static constexpr float CARD_SPEED_FAST = 0.35f;
    static constexpr float CARD_SPEED_MEDIUM = 1.0f;
    static constexpr float CARD_SPEED_SLOW = 2.0f;
    static constexpr float CARD_SCALE_X = 1.5f;
    static constexpr float CARD_SCALE_Y = 1.4f;

    // ---- deck and hands ----
    static constexpr std::uint8_t NO_CARD = 255;
    static constexpr int NUMBER_OF_PLAYERS = 4;
    static constexpr int TOTAL_NUMBER_OF_CARDS = 52;
    static constexpr int SHELEM_INITIAL_CARDS = 12;
    static constexpr int HOKM_INITIAL_CARDS = 5;
    static constexpr int HOKM_EIGHT_CARDS = 8;
    static constexpr int HOKM_POINT_NEEDED = 7;
    static constexpr int TRICK_SCORE = 5;
    static constexpr int OffSET_SUIT = 50;
    static constexpr int OffSET_TRUMP = 100;

    // Spades, Diamonds, Clubs, Hearts as their suit numbers.
    static constexpr std::array<int, 4> ALL_SUITS{0, 1, 2, 3};

    // ---- players and progression ----
    static constexpr const char* SPY_ACCOUNT = "Spy";
    static constexpr int MAX_TEXTURE_SIZE = 200;
    // Offset of the player code; must be the same on every client.
    static constexpr std::uint32_t PLAYER_ID_SHIFT = 0x1A2B3C4Du;
    static constexpr int XpIncrement = 110;
    static constexpr int FirstLevelXP = 50;
    static constexpr int RELEASE_REWARDS_THRESHOLD = 30;
    static constexpr const char* IMPORTANT_LOG = "Important log from The Game:";
    static constexpr int MAX_PLAYER_LEADERBOARD = 100;
    static constexpr int NUM_OF_TIERS = 9;

    // ---- chat and clans ----
    static constexpr const char* COM_CHANNEL = "Communication";
    static constexpr const char* STATUS_CHANNEL = "Status";
    static constexpr std::array<const char*, 3> MEMBER_ORDER{"admins", "officers", "members"};
    static constexpr const char* ChatChannelPrefix = "chat-";
    static constexpr std::array<int, 4> VipDurations{7, 30, 120, 365};
    static constexpr std::uint8_t VIPEmojiindex = 5;
    static constexpr const char* ChatTimeFormat = "yyyy-MM-ddTHH-mm-ss";
    static constexpr int NUM_OF_QUICK_MSGS = 7;
};
