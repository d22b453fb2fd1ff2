#include "modes/session/panels/TableWiring.h"

#include "core/animation/CardAnimator.h"
#include "core/bot/AbstractRuleBasedPlayer.h"
#include "core/cards/Card.h"
#include "core/data/AbstractDataManager.h"
#include "core/online/StateManager.h"
#include "core/online/TimeManager.h"
#include "core/table/AbstractGame.h"
#include "modes/session/Netcode.h"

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
