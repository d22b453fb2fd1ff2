#pragma once
// Shared pieces of the card and record tests: a minimal concrete record and a data manager over
// it whose contract holder the test sets; the log probe comes along.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/data/AbstractData.h"
#include "core/data/AbstractDataManager.h"
#include "core/data/RecordReader.h"
#include "core/data/RecordWriter.h"
#include "platform/engine/Engine.h"
#include "testing/LogProbe.h"

// The shared record with the plain shared byte form (no game byte of its own beyond a zero).
struct PlainRecord : AbstractData {
    void ResetBackendData() override { ResetCommonFields(); }
    std::vector<std::uint8_t> Serialize() const override {
        RecordWriter w;
        WriteHead(w, 0);
        WriteTail(w);
        return w.Take();
    }
    bool Deserialize(const std::vector<std::uint8_t>& bytes) override {
        PlainRecord d;
        RecordReader r(bytes);
        std::uint8_t own = 0;
        d.ReadHead(r, own);
        d.ReadTail(r);
        if (!r.ok() || !d.CheckDecoded()) return false;
        *this = d;
        return true;
    }
};

struct PlainDataManager : AbstractDataManager {
    int leader = 4;  // the contract holder the hooks report
    void initialize(int TotalNumberOfCards, bool solo_play) override {
        TOTAL_NUMBER_OF_CARDS = TotalNumberOfCards;
        Data = std::make_shared<PlainRecord>();
        ClientData = solo_play ? Data : std::make_shared<PlainRecord>();
    }
    bool CanPlayThisCard(std::uint8_t) override { return true; }
    int GetCurrentLeader(bool) override { return leader; }
};

// A seat object as the table has it: the data manager reads only its number.
struct FakeSeat {
    int PlayerId = 0;
};

// Draws for a full shuffle of n cards from a fixed generator (test input, not a rule).
inline std::vector<double> LcgDraws(int n, unsigned long long seed = 1) {
    std::vector<double> out;
    unsigned long long x = seed;
    for (int k = n; k >= 2; --k) {
        x = (x * 1103515245ull + 12345ull) % 2147483648ull;
        out.push_back(static_cast<double>(x % static_cast<unsigned long long>(k)));
    }
    return out;
}
