#include "tvx/collections.h"

#include <gmock/gmock.h>

#include <functional>

namespace {

using testing::ElementsAre;

struct Item {
    explicit Item(int value, int* freed = nullptr) : value(value), freed(freed) {}
    ~Item()
    {
        if (freed != nullptr)
            ++*freed;
    }
    int value;
    int* freed;
};

std::vector<int> Walk(tvx::TRBTree<Item>& tree)
{
    std::vector<int> values;
    tree.Reset();
    while (Item* item = tree.Next())
        values.push_back(item->value);
    return values;
}

TEST(Tree, WalksInKeyOrderWhateverTheInsertOrder)
{
    std::vector<std::unique_ptr<Item>> items;
    tvx::TRBTree<Item> tree;
    for (int key : {4, -3, 7, 1, 2, 6, 5, 3}) {
        items.push_back(std::make_unique<Item>(key));
        tree.Insert(key, items.back().get());
    }
    EXPECT_EQ(tree.Count(), 8);
    EXPECT_THAT(Walk(tree), ElementsAre(-3, 1, 2, 3, 4, 5, 6, 7));
    // Past the last, the cursor stands before the first again.
    EXPECT_EQ(tree.Next()->value, -3);
}

TEST(Tree, CursorAnswersHasNext)
{
    Item one(1);
    Item two(2);
    tvx::TRBTree<Item> tree;
    EXPECT_FALSE(tree.HasNext());
    EXPECT_EQ(tree.Next(), nullptr);
    tree.Reset();
    EXPECT_FALSE(tree.HasNext());
    tree.Insert(1, &one);
    tree.Insert(2, &two);
    EXPECT_TRUE(tree.HasNext());
    EXPECT_EQ(tree.Next(), &one);
    EXPECT_TRUE(tree.HasNext());
    EXPECT_EQ(tree.Next(), &two);
    EXPECT_FALSE(tree.HasNext());
    EXPECT_EQ(tree.Next(), nullptr);
}

TEST(Tree, FirstObjectOfAKeyStaysAndRemoveHandsItBack)
{
    Item a(1);
    Item b(2);
    Item c(3);
    tvx::TRBTree<Item> tree;
    tree.Insert(2, &b);
    tree.Insert(1, &a);
    tree.Insert(3, &c);
    Item other(9);
    tree.Insert(2, &other);
    EXPECT_EQ(tree.Find(2), &b);
    EXPECT_EQ(tree.Remove(8), nullptr);
    EXPECT_EQ(tree.Count(), 3);
    EXPECT_EQ(tree.Remove(2), &b);
    EXPECT_EQ(tree.Find(1), &a);
    EXPECT_EQ(tree.Find(3), &c);
    EXPECT_EQ(tree.Find(2), nullptr);
}

TEST(Tree, RemovingTheItemUnderTheCursorLetsTheWalkGoOn)
{
    Item a(1);
    Item b(2);
    Item c(3);
    tvx::TRBTree<Item> tree;
    tree.Insert(1, &a);
    tree.Insert(2, &b);
    tree.Insert(3, &c);
    tree.Reset();
    EXPECT_EQ(tree.Next(), &a);
    EXPECT_EQ(tree.Next(), &b);
    tree.Remove(2);
    EXPECT_TRUE(tree.HasNext());
    EXPECT_EQ(tree.Next(), &c);
}

TEST(Tree, ClearFreesTheObjectsOnlyWhenItOwnsThem)
{
    for (const bool owns : {false, true}) {
        int freed = 0;
        auto* a = new Item(1, &freed);
        auto* b = new Item(2, &freed);
        {
            tvx::TRBTree<Item> tree;
            tree.SetOwnsObjects(owns);
            tree.Insert(1, a);
            tree.Insert(2, b);
            tree.Clear();
            EXPECT_EQ(tree.Count(), 0);
            EXPECT_EQ(freed, owns ? 2 : 0);
        }
        if (!owns) {
            delete a;
            delete b;
        }
    }
}

TEST(MethodList, FreedSlotsStayButAreSkipped)
{
    tvx::TtvxMethodIntList<std::function<int()>> list;
    list.Add(5, [] { return 1; });
    list.Add(5, [] { return 2; });
    list.Add(6, [] { return 3; });
    EXPECT_EQ((*list.Find(5))(), 1);
    list.FreeItem(0);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_TRUE(list.IsEmptySlot(0));
    EXPECT_EQ(list.GetKey(0), 0);
    EXPECT_FALSE(list.GetMethod(0));
    EXPECT_EQ((*list.Find(5))(), 2);
    EXPECT_EQ(list.GetKey(2), 6);
    EXPECT_EQ(list.Find(7), nullptr);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

TEST(ObjectList, HoldsWithoutOwning)
{
    Item a(1);
    Item b(2);
    tvx::TtvxObjectList<Item> list;
    EXPECT_EQ(list.First(), nullptr);
    EXPECT_EQ(list.Add(&a), 0);
    list.Insert(0, &b);
    EXPECT_EQ(list.First(), &b);
    EXPECT_EQ(list.Remove(&a), 1);
    EXPECT_EQ(list.Remove(&a), -1);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Get(0), &b);
}

} // namespace
