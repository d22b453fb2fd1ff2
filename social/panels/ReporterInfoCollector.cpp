/*
 * Fills a feedback report with details of the player and the app when the form is submitted. It
 * writes three sections that share one SortOrder, sets the report's title to the display name and
 * attaches the log. Missing services do not stop it: default values or an empty log take their
 * place, so the report keeps the same layout.
 */
#include "social/panels/ReporterInfoCollector.h"

#include "backend/PlayFabGateway.h"
#include "core/diagnostics/LogHandler.h"
#include "core/presentation/Tier.h"
#include "platform/engine/App.h"
#include "social/panels/FeedbackForm.h"
#include "social/panels/PanelSupport.h"

void ReporterInfoCollector::FormSubmitted(FeedbackForm& form) {
    FeedbackReport& report = form.CurrentReport;
    // The lines are pushed through this reference before the next AddSection call, so nothing here
    // depends on it staying valid while sections are added.
    FeedbackSection& info = report.AddSection(SectionTitle, SortOrder);
    report.Title = PlayFabOperation::UserName();
    info.Lines.push_back("Name: " + PlayFabOperation::UserName());
    info.Lines.push_back("PlayFabID: " + PlayFabOperation::ID());
    // The address is the account's on the service; a report never carries it.
    info.Lines.push_back("Email: ");

    PlayFabGateway* gw = PanelSupport::Gateway();
    // Without a gateway the player section still has its seven lines, filled from a default
    // PlayFabData and the Hematite tier. Such values therefore do not prove that the player really
    // has them.
    const PlayFabData data = gw ? gw->Data : PlayFabData{};
    const std::string shelemTier(TierName(gw ? gw->TierShelem : Tier::Hematite));
    const std::string hokmTier(TierName(gw ? gw->TierHokm : Tier::Hematite));
    FeedbackSection& player = report.AddSection("Player Data", SortOrder);
    player.Lines = {PanelSupport::Format("ShelemXP: {0}", std::to_string(data.ShelemXP)),
                    PanelSupport::Format("ShelemLevel: {0}", std::to_string(data.ShelemLevel)),
                    PanelSupport::Format("ShelemTier: {0}", shelemTier),
                    PanelSupport::Format("HokmXP: {0}", std::to_string(data.HokmXP)),
                    PanelSupport::Format("HokmLevel: {0}", std::to_string(data.HokmLevel)),
                    PanelSupport::Format("HokmTier: {0}", hokmTier),
                    PanelSupport::Format("Coin: {0}", std::to_string(data.Coin))};
    report.AddSection("Game Info", SortOrder).Lines = {"Application Version : " + engine::App::Current().device().appVersion};

    LogHandler* log = LogHandler::instance();
    // The attachment is added even when there is no LogHandler, in which case it is empty.
    report.Attach("log.txt", log ? log->FullLog : std::string());
}
