#pragma once
// The review screen of new profile pictures: it lists the players whose picture awaits review
// (the board "ProfilePictureRequest" at value 1), shows one picture large with Accept and Reject,
// and accepts all listed pictures one after another. The service takes the list and the
// decisions only from a moderator account; the screen itself decides nothing.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "social/panels/PanelSupport.h"

class ImageManager;
namespace ui {
class Button;
class Image;
class Text;
}  // namespace ui

class AdminOperations : public engine::Component {
public:
    using Json = nlohmann::json;
    static constexpr const char* BoardName = "ProfilePictureRequest";

    // Per app: the live screen, or null.
    static AdminOperations*& instance();

    std::vector<Json> ProfilePictureResults;
    int TotalCountOfPictures = 0;
    std::string CurrentPlayfabID;

    ImageManager* MyImageManager = nullptr;  // null: the app's image asset
    engine::Ref<engine::GameObject> ProfilePictureDetailView;
    RowTemplate ProfilePicturePreFab;
    engine::Ref<engine::GameObject> PictureParent;
    engine::Ref<ui::Image> CurrentImage;
    engine::Ref<engine::GameObject> Ready;
    engine::Ref<ui::Button> AcceptButton, RejectButton;
    engine::Ref<ui::Text> UserName, Count;

    void GetAllProfilePictures();
    void AcceptAllPictures();
    void AcceptProfilePicutre();
    void RejectProfilePicture();
    void OnExitClicked();
    void ShowDetailView(const std::string& player_id, const std::string& player_name);
    // Decides for one player: "Y" accept, "R" reject.
    void Decide(const std::string& player_id, const std::string& decision);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    static constexpr float TilePause = 0.1f, DecisionPause = 1.1f, ButtonsDelay = 1;

private:
    engine::Routine WaitForGateway();
    engine::Routine BuildGrid(std::vector<Json> entries);
    engine::Routine AcceptAll();
    engine::Routine ShowButtonsLater();
    ImageManager& Images() const;

    engine::RoutineHandle gridCo_, acceptCo_;
    bool buttonsShown_ = false;
};
