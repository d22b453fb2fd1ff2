/*
 * Joins a table to its animator, card bot, label followers and online parts by registering
 * callbacks and setting plain pointers. The callbacks hold engine::Ref handles and test them
 * before the call, so a handler whose handle is empty does nothing. WireTable only adds handlers,
 * so calling it twice for the same objects registers them twice, while FollowTableLabels can be
 * repeated.
 */
#include "modes/session/panels/TableWiring.h"

#include "core/animation/CardAnimator.h"
#include "core/bot/AbstractRuleBasedPlayer.h"
#include "core/cards/Card.h"
#include "core/data/AbstractDataManager.h"
#include "core/online/StateManager.h"
#include "core/online/TimeManager.h"
#include "core/table/AbstractGame.h"
#include "modes/session/Netcode.h"
#include "modes/session/panels/LabelRules.h"
#include "modes/session/panels/ShownWithAny.h"

namespace TableScene {

void WireTable(AbstractGame* game, CardAnimator* animator, AbstractRuleBasedPlayer* bot) {
    engine::Ref<AbstractGame> g(game);
    engine::Ref<AbstractRuleBasedPlayer> botRef(bot);
    animator->OnAllAnimationsFinished.Add([g] {
        if (g) g->AllAnimationsFinished();
    });
    animator->OnCardClicked.Add([g](Card* c) {
        if (g) g->OnCardSelected(c);
    });
    bot->PlayCardCallback.Add([g](std::uint8_t card) {
        if (g) g->PlayBotCard(card);
    });
    game->PostCardEvent.Add([botRef](std::uint8_t card) {
        if (botRef) botRef->CardHasBeenPlayed(card);
    });
    game->ResetEvent.Add([botRef] {
        if (botRef) botRef->ResetRoundData();
    });
}

namespace {

template <class Follower>
void Follow(AbstractGame* game, Follower* follower) {
    if (!follower) return;
    // Refreshes before the game check, so a follower without a table still gets its state applied
    // once.
    follower->Refresh();
    if (!game) return;
    // The follower is the owner key here and in Add below; without this removal a second wiring
    // would refresh it twice per change.
    game->OnLabelsChanged.RemoveOwner(follower);
    engine::Ref<Follower> ref(follower);
    game->OnLabelsChanged.Add(
        [ref] {
            if (ref) ref->Refresh();
        },
        follower);
}

}  // namespace

void FollowTableLabels(AbstractGame* game, LabelRules* rules) { Follow(game, rules); }
void FollowTableLabels(AbstractGame* game, ShownWithAny* caption) { Follow(game, caption); }

// states, timer and session must not be null, as they are written through unchecked; the other
// pointers are only stored.
void WireOnlineTable(AbstractGame* game, AbstractDataManager* data, AbstractRuleBasedPlayer* bot, StateManager* states,
                     TimeManager* timer, Netcode* session) {
    states->game = game;
    states->DataManager = data;
    timer->MultiGame = game;
    timer->DataManager = data;
    timer->MyRuleBasedPlayer = bot;
    timer->NetworkManager = session;
    session->MultiGame = game;
    session->MyTimeManager = timer;
    session->DataManager = data;
}

}  // namespace TableScene
