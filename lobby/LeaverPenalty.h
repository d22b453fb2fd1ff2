#pragma once
// The leaver penalty: five minutes, on the server clock, during which the lobby refuses tables.
// A leaver mark ("PrefabKey27") found at lobby start becomes a penalty kept in "PrefabKey28" as
// its end in the round-trip form, so a restart of the app does not lift it.
#include <chrono>
#include <string>

class LeaverPenalty {
public:
    using Clock = std::chrono::system_clock;
    static constexpr std::chrono::minutes Length{5};

    // The penalty's end as the lobby starts at `now`: a mark present is turned into a penalty
    // from now (the mark deleted, the end stored); else the stored end; else now. A stored end
    // that does not read is no penalty: logged and deleted.
    static Clock::time_point Load(Clock::time_point now);
    // Marks the local player as a leaver of a running table.
    static void MarkLeaver();
    // "mm:ss" of what is left (00:00 when over).
    static std::string Remaining(Clock::time_point end, Clock::time_point now);
    // The round-trip form ("yyyy-MM-ddTHH:mm:ss.fffffffZ") and back; throws std::invalid_argument.
    static std::string Format(Clock::time_point t);
    static Clock::time_point Parse(const std::string& text);
};
