#pragma once
// Feeding record dumps taken from a running table to the hand-log viewer, in an app of its own,
// and checking the layout against what the table played. Shared by the Shelem and Hokm tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/cards/Card.h"
#include "core/cards/CardEnums.h"
#include "core/diagnostics/GameSummery.h"
#include "core/presentation/ImageManager.h"
#include "testing/DataTestSupport.h"
#include "platform/engine/Engine.h"
#include "platform/ui/UI.h"

namespace summaryview {

using Cards = std::vector<std::uint8_t>;

struct Play {
    std::uint8_t card;
    int seat;
};

// One dump of the table's record at the end of a trick, with what the table itself knew then.
struct Capture {
    std::string dump;               // the record's LogValues text
    Cards widow;                    // Shelem: the discards that open the pool; Hokm: empty
    std::vector<Play> plays;        // every card of the round so far, in playing order
    std::array<Cards, 4> dealt;     // each seat's hand when play began
    std::array<Cards, 4> hands;     // each seat's hand at the dump
    Suits trump = Suits::NoSuits;
    GameMode mode = GameMode::Normal;
};

// The viewer's screen as a scene would hold it: six widow cards, a grid of 13 tricks.
class ViewerRig {
public:
    ViewerRig() {
        images = ImageManager::WithDefaultContent();
        auto* root = engine::GameObject::Create("viewer");
        viewer = root->AddComponent<GameSummery>();
        viewer->MyImageManager = &images;
        viewer->CardFrontIndex = 1;
        viewer->CardBackIndex = 0;
        viewer->ErrorDialog = engine::GameObject::Create("dialog", root)->AddComponent<ui::NotificationDialog>();
        viewer->SummeryShelem = engine::GameObject::Create("shelem", root)->AddComponent<ui::InputField>();
        viewer->SummeryHokm = engine::GameObject::Create("hokm", root)->AddComponent<ui::InputField>();
        auto card = [&](const std::string& name) {
            auto* go = engine::GameObject::Create(name, root);
            go->AddComponent<ui::SpriteRenderer>("blank");
            return engine::Ref<Card>(go->AddComponent<Card>());
        };
        for (int i = 0; i < 6; ++i) viewer->WidowCards.push_back(card("widow" + std::to_string(i)));
        for (int i = 0; i < 52; ++i) viewer->Cards.push_back(card("cell" + std::to_string(i)));
        markers = {&viewer->Diamond, &viewer->Hearts, &viewer->Spades, &viewer->Clubs,
                   &viewer->Naras,   &viewer->AceNaras, &viewer->Saras};
        for (auto* m : markers) *m = engine::GameObject::Create("marker", root);
        app.tick(1.0f / 60);  // the viewer's first frame builds its rank tables
    }

    // Lays out one dump and checks it against the table's own knowledge of the round.
    void Check(const Capture& c, bool shelem) {
        for (auto& cell : viewer->Cards) Blank(cell.get());
        for (auto& cell : viewer->WidowCards) Blank(cell.get());
        log.Clear();
        if (shelem) {
            viewer->SummeryShelem->SetText(c.dump);
            viewer->UpdateCardsShelem();
        } else {
            viewer->SummeryHokm->SetText(c.dump);
            viewer->UpdateCardsHokm();
        }
        EXPECT_EQ(log.Errors(), 0) << FirstError();

        EXPECT_EQ(viewer->GetGameMode(), c.mode);
        EXPECT_EQ(viewer->Trump, c.trump);
        EXPECT_EQ(Shown(), ExpectedMarkers(c)) << "trump and mode markers";

        for (std::size_t i = 0; i < viewer->WidowCards.size(); ++i) {
            Card* w = viewer->WidowCards[i].get();
            if (i < c.widow.size()) {
                EXPECT_TRUE(w->faceUp) << "widow " << i;
                EXPECT_EQ(w->card_value, c.widow[i]) << "widow " << i;
                EXPECT_EQ(Sprite(w), ImageManager::CardFaceSprite(1, c.widow[i])) << "widow " << i;
            } else if (shelem) {
                EXPECT_FALSE(w->faceUp) << "widow " << i << " is not part of this deck's widow";
            }
        }

        // Each card sits in its trick's row under the seat that played it; nothing else is shown.
        std::array<Cards, 4> laid{};
        for (std::size_t k = 0; k < c.plays.size(); ++k) {
            const std::size_t cell = k / 4 * 4 + std::size_t(c.plays[k].seat);
            Card* shown = viewer->Cards[cell].get();
            EXPECT_TRUE(shown->faceUp) << "play " << k << " cell " << cell;
            EXPECT_EQ(shown->card_value, c.plays[k].card) << "play " << k << " (seat " << c.plays[k].seat << ")";
            EXPECT_EQ(Sprite(shown), ImageManager::CardFaceSprite(1, c.plays[k].card)) << "play " << k;
        }
        for (std::size_t cell = 0; cell < viewer->Cards.size(); ++cell) {
            Card* shown = viewer->Cards[cell].get();
            if (cell < c.plays.size()) laid[cell % 4].push_back(shown->card_value);
            else EXPECT_FALSE(shown->faceUp) << "cell " << cell << " past the round's tricks";
        }
        // A seat's column and its hand in the dump together are the hand it began play with.
        for (int s = 0; s < 4; ++s) {
            Cards whole = laid[std::size_t(s)];
            whole.insert(whole.end(), c.hands[std::size_t(s)].begin(), c.hands[std::size_t(s)].end());
            std::sort(whole.begin(), whole.end());
            Cards dealt = c.dealt[std::size_t(s)];
            std::sort(dealt.begin(), dealt.end());
            EXPECT_EQ(whole, dealt) << "seat " << s;
        }
    }

    engine::App app{{.echoLog = false}};
    engine::App::Scope scope{app};
    LogProbe log{app};
    ImageManager images;
    GameSummery* viewer = nullptr;

private:
    std::vector<engine::Ref<engine::GameObject>*> markers;

    static void Blank(Card* c) {
        c->SetFaceUp(false);
        c->card_value = 255;
    }
    static std::string Sprite(Card* c) { return c->gameObject()->GetComponent<ui::SpriteRenderer>()->sprite; }
    std::string FirstError() const {
        for (const auto& l : log.lines)
            if (l.type == engine::LogType::Error) return l.text;
        return "";
    }
    // Active markers in the order Diamond, Hearts, Spades, Clubs, Naras, AceNaras, Saras.
    std::vector<bool> Shown() const {
        std::vector<bool> on;
        for (auto* m : markers) on.push_back((*m)->activeSelf());
        return on;
    }
    static std::vector<bool> ExpectedMarkers(const Capture& c) {
        return {c.trump == Suits::Diamonds,      c.trump == Suits::Hearts,        c.trump == Suits::Spades,
                c.trump == Suits::Clubs,         c.mode == GameMode::Naras,       c.mode == GameMode::AceNaras,
                c.mode == GameMode::Saras};
    }
};

}  // namespace summaryview
