#pragma once
// Multicast callback types through which results travel; handlers run in the order added.
#include <string>

#include "platform/engine/Event.h"

class Card;

using VoidFunc = engine::Event<>;
using IntFunc = engine::Event<int>;
using IntBoolFunc = engine::Event<int, bool>;
using StringFunc = engine::Event<const std::string&>;
using StringIntFunc = engine::Event<const std::string&, int>;
// sender, id, message
using TripleStringFunc = engine::Event<const std::string&, const std::string&, const std::string&>;
// sender name, sender id, room name, game type, end score index, speed index, score type
using InviteFunc = engine::Event<const std::string&, const std::string&, const std::string&, int,
                                 int, int, int>;
using AnimationFunc = engine::Event<Card*>;
