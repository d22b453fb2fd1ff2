/*
 * Exercises one Card on an object with a sprite renderer and reads the results back from the
 * object's transform, its name and the renderer. The fixture builds these anew for each test
 * inside its own app, so nothing carries over between tests. The last test covers the checks that
 * decide whether a card already shows a given back or face.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/cards/Card.h"
#include "platform/engine/Engine.h"
#include "platform/ui/graphics/SpriteRenderer.h"

namespace {

class CardComponentTest : public ::testing::Test {
protected:
    // The app has to exist and be current before objects are created, which the member order below
    // ensures: app_ is built first, then scope_, then this body runs.
    CardComponentTest() : app_(Options()), scope_(app_) {
        go = engine::GameObject::Create("Card");
        renderer = go->AddComponent<ui::SpriteRenderer>("CardBack/0");
        card = go->AddComponent<Card>();
        // The link is set by hand so that the card's drawing calls land on the renderer the tests
        // inspect.
        card->spriteRenderer = renderer;
    }
    static engine::AppOptions Options() {
        engine::AppOptions o;
        o.echoLog = false;
        return o;
    }
    // Members are destroyed in reverse order, so the scope closes while the app is still alive.
    engine::App app_;
    engine::App::Scope scope_;
    engine::GameObject* go = nullptr;
    ui::SpriteRenderer* renderer = nullptr;
    Card* card = nullptr;
};

TEST_F(CardComponentTest, SelectionMovesTheCardEveryCall) {
    go->transform().SetPosition({2, -3, 5});
    struct Step {
        bool selected;
        float y;
    };
    // Each call moves by the offset whatever the state before; depth goes to 0.
    for (auto s : std::vector<Step>{{true, -2.4f}, {true, -1.8f}, {false, -2.4f}, {false, -3.0f}}) {
        // The offset is 0.6: two selections take y from -3 to -2.4 and -1.8, and two deselections
        // bring it back to -3.
        card->OnSelected(s.selected);
        EXPECT_EQ(card->Selected, s.selected);
        EXPECT_NEAR(go->transform().position().y, s.y, 1e-5f);
        EXPECT_FLOAT_EQ(go->transform().position().x, 2);
        EXPECT_FLOAT_EQ(go->transform().position().z, 0);
    }
}

TEST_F(CardComponentTest, FaceUpNamesTheCardAndFaceDownClearsIt) {
    card->SetCardValue(48);
    card->SetFaceUp(true);
    EXPECT_TRUE(card->faceUp);
    EXPECT_EQ(go->name, "Ace of Spades");
    EXPECT_EQ(card->card_value, 48);

    // Turning the card down also forgets its value, so the value has to be set again before the
    // card can show a face.
    card->SetFaceUp(false);
    EXPECT_FALSE(card->faceUp);
    EXPECT_EQ(card->card_value, 255);
    EXPECT_EQ(card->Suit, Suits::NoSuits);
    EXPECT_EQ(card->Rank, Ranks::NoRanks);
    // Looking up the rank or suit of byte 255 logs an error, so clearing the card must set both
    // without that lookup.
    EXPECT_EQ(app_.log().ErrorCount(), 0u);
}

TEST_F(CardComponentTest, RendererStateAndScale) {
    card->UpdateSprite("CardFront/0/48");
    card->SetDisplayingOrder(7);
    card->SetSortingLayer("Hand");
    card->OnHighlight(true);
    EXPECT_EQ(renderer->sprite, "CardFront/0/48");
    EXPECT_EQ(renderer->sortingOrder, 7);
    EXPECT_EQ(renderer->sortingLayerName, "Hand");
    // A highlight darkens the card to half brightness and leaves alpha at 1.
    EXPECT_EQ(renderer->color, (engine::Color{0.5f, 0.5f, 0.5f, 1}));
    card->OnHighlight(false);
    EXPECT_EQ(renderer->color, engine::Color::white());

    card->ResizePlay();
    // The play size is not uniform: 1.5 wide but 1.4 high.
    EXPECT_EQ(go->transform().localScale(), (engine::Vec3{1.5f, 1.4f, 1}));
}

TEST_F(CardComponentTest, ClonedCardDrawsWithItsOwnRenderer) {
    auto* copy = engine::GameObject::Instantiate(go)->GetComponent<Card>();
    ASSERT_NE(copy, nullptr);
    // If the clone still pointed at the template's renderer, this call would repaint the original
    // card.
    copy->UpdateSprite("CardBack/3");
    EXPECT_EQ(copy->gameObject()->GetComponent<ui::SpriteRenderer>()->sprite, "CardBack/3");
    EXPECT_EQ(renderer->sprite, "CardBack/0");
}

TEST_F(CardComponentTest, ClickRaisesTheCardEvent) {
    card->OnCardClicked();  // no handler: nothing happens
    engine::Event<Card*> tableClick;
    std::vector<Card*> clicked;
    tableClick.Add([&](Card* c) { clicked.push_back(c); });
    card->SetClickEvent(tableClick);
    card->OnCardClicked();
    // A single entry shows that the click made before the event was set is not replayed.
    EXPECT_EQ(clicked, std::vector<Card*>{card});
}

// The hand checks take a card for shown only when its sprite and name match to the last byte:
// texts of every length around the word sizes, each changed at every position, and cut short.
TEST_F(CardComponentTest, ShownChecksCompareWholeTexts) {
    for (std::size_t n : {0u, 1u, 7u, 8u, 9u, 15u, 16u, 17u, 23u, 24u, 31u, 32u, 33u, 40u}) {
        std::string sprite;
        for (std::size_t i = 0; i < n; ++i) sprite += static_cast<char>('a' + i % 26);
        SCOPED_TRACE("sprite of " + std::to_string(n) + " bytes");
        renderer->sprite = sprite;
        EXPECT_TRUE(card->ShowsBack(sprite));
        for (std::size_t i = 0; i < n; ++i) {
            std::string other = sprite;
            // The text holds just the letters a to z, so '#' is sure to differ at any position.
            other[i] = '#';
            EXPECT_FALSE(card->ShowsBack(other)) << "changed at " << i;
        }
        // With n at 0 the subtraction would wrap round, and substr would return the whole text,
        // which does match.
        if (n > 0) {
            EXPECT_FALSE(card->ShowsBack(sprite.substr(0, n - 1)));
        }
        EXPECT_FALSE(card->ShowsBack(sprite + "x"));
    }

    // Face up: the object's name is checked as fully as the sprite.
    const std::uint8_t queenOfDiamonds = Card::GetValue(Ranks::Queen, Suits::Diamonds);
    card->SetCardValue(queenOfDiamonds);
    card->SetFaceUp(true);
    renderer->sprite = "CardFront/0/42";
    card->SetDisplayingOrder(3);
    const std::string name = go->name;
    // The full match comes first: without it the refusals below would prove nothing about the
    // name.
    ASSERT_TRUE(card->ShowsFace(queenOfDiamonds, "CardFront/0/42", 3));
    for (std::size_t i = 0; i < name.size(); ++i) {
        // Restoring the name before each change keeps the difference to a single byte.
        go->name = name;
        go->name[i] = '#';
        EXPECT_FALSE(card->ShowsFace(queenOfDiamonds, "CardFront/0/42", 3)) << "name changed at " << i;
    }
    // A name that merely begins with the right text is refused as well.
    go->name = name + " ";
    EXPECT_FALSE(card->ShowsFace(queenOfDiamonds, "CardFront/0/42", 3));
}

}  // namespace
