#pragma once
// The snapshot queue of an online table. Every record the table receives or takes is queued; each
// frame, once the current snapshot is finished, the next one is loaded into the client record and
// run through the table's dispatch. The table's handler says when it is done (StateFinished), after
// a delay that paces the table, so the display moves one state at a time.
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "core/cards/CardEnums.h"
#include "core/online/StateData.h"
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

class AbstractDataManager;
class AbstractGame;

class StateManager : public engine::Cloneable<StateManager> {
public:
    engine::Ref<AbstractGame> game;
    engine::Ref<AbstractDataManager> DataManager;

    std::deque<std::shared_ptr<StateData>> States;
    std::shared_ptr<StateData> CurrentState;
    std::vector<std::uint8_t> LastData;
    int Counter = 0;
    engine::RoutineHandle delayCO;

    void Awake() override;
    // Replays the next snapshot when the current one is finished (at most one a frame).
    void Update() override;

    void AddState(std::vector<std::uint8_t> new_data);
    // A snapshot without data replays the dispatch on the unchanged client record.
    void AddState(std::optional<std::vector<std::uint8_t>> new_data);
    void ClearStates();
    // The current snapshot is done after delay seconds.
    void StateFinished(GameState state, float delay);
    // With nothing queued, the table restarts from its own server record.
    void MasterSwitched();
    std::vector<std::uint8_t> GetLastState() const { return LastData; }

    // Bumped whenever a snapshot becomes current and when the queue is cleared.
    std::uint64_t Generation() const { return generation_; }

private:
    engine::Routine FinishAfter(GameState state, float delay, std::uint64_t generation, int counter);
    std::uint64_t generation_ = 0;
};
