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

class LabelRules;
class ShownWithAny;

void WireTable(AbstractGame* game, CardAnimator* animator, AbstractRuleBasedPlayer* bot);

// Applies the rules or caption now and again whenever the table reports a label change; wiring
// one again replaces its earlier wiring.
void FollowTableLabels(AbstractGame* game, LabelRules* rules);
void FollowTableLabels(AbstractGame* game, ShownWithAny* caption);

void WireOnlineTable(AbstractGame* game, AbstractDataManager* data, AbstractRuleBasedPlayer* bot, StateManager* states,
                     TimeManager* timer, Netcode* session);

}  // namespace TableScene
