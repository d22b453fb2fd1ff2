#pragma once
// The scene wiring every table shares: the card animator's events to the table, the table's
// events to its card-play bot and the bot's plays back; at an online table also the snapshot
// queue, the turn timer and the room session to the table and to each other.
class AbstractDataManager;
class AbstractGame;
class AbstractRuleBasedPlayer;
class CardAnimator;
class Netcode;
class StateManager;
class TimeManager;

namespace TableScene {

void WireTable(AbstractGame* game, CardAnimator* animator, AbstractRuleBasedPlayer* bot);

void WireOnlineTable(AbstractGame* game, AbstractDataManager* data, AbstractRuleBasedPlayer* bot, StateManager* states,
                     TimeManager* timer, Netcode* session);

}  // namespace TableScene
