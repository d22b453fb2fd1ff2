/*
 * Feeds queued records one by one into the client record and through the table's dispatch.
 * AddState appends to States, and Update moves the front entry to CurrentState and runs GameFlow.
 * The queue then waits until StateFinished has started FinishAfter and that routine has marked the
 * entry finished. The generation number ties each such routine to the snapshot it was started for.
 */
#include "core/online/StateManager.h"

#include <string>

#include "core/data/AbstractDataManager.h"
#include "core/table/AbstractGame.h"
#include "platform/engine/Log.h"

void StateManager::Awake() {
    // A copied component starts with a queue of its own.
    States.clear();
    CurrentState.reset();
    delayCO = {};
}

void StateManager::Update() {
    if (CurrentState && !CurrentState->finished) return;
    CurrentState.reset();
    if (States.empty()) return;
    CurrentState = States.front();
    States.pop_front();
    // The number must be set before GameFlow, because a handler may call StateFinished from inside
    // it and that call captures the generation.
    CurrentState->generation = ++generation_;

    if (CurrentState->data) {
        if (!DataManager) {
            engine::Debug::LogError("Snapshot queue has no data manager; snapshot skipped");
            // Marked finished so that the next frame moves on; otherwise the queue would wait for
            // a handler that was never run.
            CurrentState->finished = true;
            return;
        }
        if (!DataManager->ApplyData(*CurrentState->data, false)) {
            // Replaying the previous state's handler again would repeat its actions.
            engine::Debug::LogError("Snapshot of " + std::to_string(CurrentState->data->size()) +
                                    " bytes could not be read; skipped");
            CurrentState->finished = true;
            return;
        }
    }
    if (game) game->GameFlow();
}

void StateManager::AddState(std::vector<std::uint8_t> new_data) {
    AddState(std::optional<std::vector<std::uint8_t>>(std::move(new_data)));
}

void StateManager::AddState(std::optional<std::vector<std::uint8_t>> new_data) {
    // LastData follows the newest queued record, not the one being shown, and an entry without
    // data empties it.
    LastData = new_data ? *new_data : std::vector<std::uint8_t>{};
    auto state = std::make_shared<StateData>();
    state->data = std::move(new_data);
    States.push_back(std::move(state));
}

void StateManager::ClearStates() {
    CurrentState.reset();
    States.clear();
    delayCO.Stop();
    // Any finishing routine still waiting belongs to a snapshot that is gone.
    ++generation_;
}

void StateManager::StateFinished(GameState state, float delay) {
    ++Counter;
    engine::Debug::Log("Try to finish the State " + ToString(state) + " " + std::to_string(Counter));
    if (!CurrentState) {
        engine::Debug::LogWarning("State " + ToString(state) + " " + std::to_string(Counter) +
                                  " finished with no snapshot being replayed");
        return;
    }
    delayCO = StartCoroutine(FinishAfter(state, delay, CurrentState->generation, Counter));
}

engine::Routine StateManager::FinishAfter(GameState state, float delay, std::uint64_t generation, int counter) {
    if (delay > 0) co_await engine::WaitForSeconds(delay);
    // During the wait the queue may have been cleared or moved on. A routine started for
    // generation 5 must not finish snapshot 6.
    if (!CurrentState || CurrentState->generation != generation) {
        engine::Debug::Log("State " + ToString(state) + " " + std::to_string(counter) +
                           " was already replaced; nothing to finish");
        co_return;
    }
    engine::Debug::Log("State " + ToString(state) + " " + std::to_string(counter) + " Finished");
    CurrentState->finished = true;
}

void StateManager::MasterSwitched() {
    // A snapshot still being replayed sits in CurrentState, so it does not count as queued here.
    if (States.empty() && game) game->LetTheGameBegin({});
}
