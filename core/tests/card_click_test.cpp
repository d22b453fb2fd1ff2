/*
 * Builds a card object, copies it and clicks the copy, checking that the click travels from the
 * object's Clickable to the card's ClickEvent with the copied card as argument.
 */
#include <gtest/gtest.h>

#include "core/cards/Card.h"
#include "platform/engine/Engine.h"
#include "platform/ui/widgets/Clickable.h"
#include "platform/ui/graphics/SpriteRenderer.h"

namespace {

TEST(CardClickTest, APressOnTheCardsPictureRaisesItsClickEventAlsoOnCopies) {
    engine::App app{{.echoLog = false}};
    engine::App::Scope s(app);
    auto* templ = engine::GameObject::Create("CardPrefab");
    templ->AddComponent<ui::SpriteRenderer>();
    templ->AddComponent<Card>();
    // Adding the Card brought the Clickable along; the test adds none itself.
    ASSERT_EQ(templ->GetComponents<ui::Clickable>().size(), 1u);

    auto* copy = engine::GameObject::Instantiate(templ);
    Card* card = copy->GetComponent<Card>();
    std::vector<Card*> clicked;
    card->ClickEvent.Add([&](Card* c) { clicked.push_back(c); });
    EXPECT_EQ(copy->GetComponents<ui::Clickable>().size(), 1u) << "the copy keeps one hook";
    EXPECT_TRUE(copy->GetComponent<ui::Clickable>()->Click());
    // One entry, and it is the copy's card: the template's hook must not fire too.
    EXPECT_EQ(clicked, std::vector<Card*>{card});
}

}  // namespace
