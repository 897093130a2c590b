/*
 * Checks ComponentCast against dynamic_cast over a small family of component types, then checks
 * that the world's searches by type agree with the same relations.
 */
#include <gtest/gtest.h>

#include "platform/ComponentCast.h"
#include "platform/World.h"

namespace {
// Not a Component itself, so getting here from a Component* is a cast sideways through the
// complete object, and the resulting address can differ from the component's.
struct Marked {
    virtual ~Marked() = default;
};
class Plain : public Component {};
class Base : public Component {};
class Derived : public Base, public Marked {};
class Other : public Component, public Marked {};
}  // namespace

// The kept answers must be dynamic_cast's, for every type asked about in any
// order, bases, cross casts to an interface, and null.
TEST(ComponentCast, AnswersAsDynamicCastDoes) {
    World world;
    GameObject& g = world.CreateObject("g");
    std::vector<Component*> all = {&g.AddComponent<Plain>(), &g.AddComponent<Base>(), &g.AddComponent<Derived>(),
                                   &g.AddComponent<Other>()};
    // The second round repeats each question once an answer may already be kept.
    for (int round = 0; round < 2; ++round)
        for (Component* c : all) {
            EXPECT_EQ(ComponentCast<Base>(c), dynamic_cast<Base*>(c));
            EXPECT_EQ(ComponentCast<Derived>(c), dynamic_cast<Derived*>(c));
            EXPECT_EQ(ComponentCast<Marked>(c), dynamic_cast<Marked*>(c));
            EXPECT_EQ(ComponentCast<Component>(c), c);
        }
    EXPECT_EQ(ComponentCast<Base>(nullptr), nullptr);
    // Base counts itself and Derived; Marked counts Derived and Other.
    EXPECT_EQ(world.FindObjectsOfType<Base>().size(), 2u);
    EXPECT_EQ(world.FindObjectsOfType<Marked>().size(), 2u);
    EXPECT_EQ(world.FindObjectOfType<Other>(), all[3]);
}
