/*
 * Turns the Hokm record into bytes and back, and dumps it as text. Deserialize reads the parts in
 * the order Serialize writes them, so a change to one needs the same change in the other.
 */
#include "modes/hokm/HokmData.h"

#include "core/data/RecordReader.h"
#include "core/data/RecordWriter.h"
#include "platform/engine/Log.h"

namespace Hokm {

std::vector<std::uint8_t> ProtectedData::Serialize() const {
    RecordWriter w;
    WriteHead(w, CurrentLeader);
    WriteTail(w);
    return w.Take();
}

bool ProtectedData::Deserialize(const std::vector<std::uint8_t>& bytes) {
    // Decoded into a fresh record first, so a bad form leaves this one as it was.
    ProtectedData d;
    RecordReader r(bytes);
    d.ReadHead(r, d.CurrentLeader);
    d.ReadTail(r);
    // The reader is asked once, after both parts, so a form cut off in the head or the tail ends
    // here, before its values are judged.
    if (!r.ok()) {
        engine::Debug::LogError("Hokm record ends early: " + std::to_string(bytes.size()) + " bytes");
        return false;
    }
    if (!d.CheckDecoded()) return false;
    // The byte is unsigned, so only the upper end needs a check: 3 is the last seat, 4 is refused.
    if (d.CurrentLeader > 3) {
        engine::Debug::LogError("Rejected game record: hakem " + std::to_string(d.CurrentLeader));
        return false;
    }
    *this = d;
    return true;
}

std::string ProtectedData::LogValues(bool server) const {
    std::string s = DumpHead(server);
    auto line = [&s](const std::string& l) { s += '\n' + l; };
    line("CurrentLeader=" + std::to_string(CurrentLeader));
    line("CurrentTurnPlayerId=" + std::to_string(CurrentTurnPlayerId));
    line("CurrentGameState=" + ToString(GetGameState()));
    line("CurrentSuit=" + ToString(GetCurrentSuit()));
    line("CurrentTrump=" + ToString(GetCurrentTrump()));
    line("CurrentGameMode=" + ToString(GetGameMode()));
    line("Team1Score=" + std::to_string(Team1Score));
    line("Team2Score=" + std::to_string(Team2Score));
    line("TotalScoreTeam1=" + std::to_string(TotalScoreTeam1));
    line("TotalScoreTeam2=" + std::to_string(TotalScoreTeam2));
    return s;
}

}  // namespace Hokm
