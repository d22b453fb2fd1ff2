#pragma once
// cardsim --online: the same games at the online table. Four apps, each with its own networking
// client on one in-process service, sit at seats 0 to 3 of a room that member 0 creates (so it is
// the master); every seat is played by its own app's bots at once. Each member writes down its
// server record at every snapshot it queues; after each game the four sequences must be the same,
// and a difference counts as an error.
#include "tools/cardsim/src/Simulator.h"

namespace cardsim {

RunSummary RunOnline(const Options& options);

}  // namespace cardsim
