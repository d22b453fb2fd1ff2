/*
 * Writes the Shelem record as bytes and reads it back in the same order, shared head with the
 * dealer, four bids by seat, then the shared tail, so a change to one direction has to be made in
 * the other.
 */
#include "modes/shelem/ShelemData.h"

#include <string>

#include "core/data/RecordReader.h"
#include "core/data/RecordWriter.h"
#include "platform/engine/Log.h"

namespace Shelem {

void ProtectedData::ResetBackendData() {
    ResetCommonFields();
    player1Bid = player2Bid = player3Bid = player4Bid = BidValues::NoBid;
}

std::vector<std::uint8_t> ProtectedData::Serialize() const {
    RecordWriter w;
    WriteHead(w, CurrentDealer);
    for (std::uint8_t b : {player1Bid, player2Bid, player3Bid, player4Bid}) w.Byte(b);
    WriteTail(w);
    return w.Take();
}

bool ProtectedData::Deserialize(const std::vector<std::uint8_t>& bytes) {
    // Decoded into a fresh record first, so a bad form leaves this one as it was.
    ProtectedData d;
    RecordReader r(bytes);
    d.ReadHead(r, d.CurrentDealer);
    for (std::uint8_t* b : {&d.player1Bid, &d.player2Bid, &d.player3Bid, &d.player4Bid}) r.Byte(*b);
    d.ReadTail(r);
    if (!r.ok()) {
        engine::Debug::LogError("Shelem record ends early: " + std::to_string(bytes.size()) + " bytes");
        return false;
    }
    if (!d.CheckDecoded()) return false;
    // The dealer is used as a seat index, so 0 to 3 pass and 4 is refused before this record is
    // overwritten.
    if (d.CurrentDealer > 3) {
        engine::Debug::LogError("Rejected game record: dealer " + std::to_string(d.CurrentDealer));
        return false;
    }
    *this = d;
    return true;
}

}  // namespace Shelem
