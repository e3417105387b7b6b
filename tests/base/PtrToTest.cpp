/*
 * Tests PtrTo, a handle that either shares ownership of an object through a use count, once
 * created by DynPtr, or only observes a raw pointer. Copies and assignments between owning handles
 * move the count, and the last owning handle deletes the object exactly once. Tracked records
 * destructions so each test can see when a delete happened. ValArray tests cover element-wise
 * addition of arrays of unequal length, scaling, and sharing through an owning handle.
 */
#include "base/PtrTo.h"
#include "base/ValArray.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Counts its own destructions so a test can tell how often an object was deleted.
struct Tracked {
  // Holds a reference to the caller's counter, which must outlive the object.
  explicit Tracked(int& deaths) : deaths(deaths) {}
  // Virtual, so deleting through a Tracked handle also runs a derived destructor.
  virtual ~Tracked() { ++deaths; }
  int& deaths;
};

struct TrackedChild : Tracked {
  using Tracked::Tracked;
};

TEST(PtrTo, LastOwningHandleDeletesOnce) {
  int deaths = 0;
  {
    DynPtr<Tracked> first(new Tracked(deaths));
    EXPECT_EQ(first.useCount(), 1u);
    {
      PtrTo<Tracked> second = first;
      PtrTo<Tracked> third(second);
      // first, second and third share one count of 3, which falls back to 1 as the inner handles
      // go out of scope.
      EXPECT_EQ(first.useCount(), 3u);
    }
    EXPECT_EQ(first.useCount(), 1u);
    EXPECT_EQ(deaths, 0);
  }
  EXPECT_EQ(deaths, 1);
}

TEST(PtrTo, ObserverNeverDeletes) {
  int deaths = 0;
  Tracked owned(deaths);
  {
    // A handle made from a raw pointer only observes: neither it nor its copies delete the stack
    // object.
    PtrTo<Tracked> observer(&owned);
    PtrTo<Tracked> copy = observer;
    EXPECT_FALSE(copy.owns());
    EXPECT_EQ(copy.get(), &owned);
    EXPECT_TRUE(copy == observer);
    EXPECT_TRUE(copy != nullptr);
  }
  EXPECT_EQ(deaths, 0);
}

TEST(PtrTo, AssigningTheSameObjectChangesNothing) {
  int deaths = 0;
  DynPtr<Tracked> owner(new Tracked(deaths));
  PtrTo<Tracked> shared = owner;
  // Assigning the same object, through another handle or through the handle itself, leaves the
  // count at 2.
  shared = owner;  // same object through another handle
  EXPECT_EQ(owner.useCount(), 2u);
  PtrTo<Tracked>& alias = shared;
  shared = alias;  // itself
  EXPECT_EQ(owner.useCount(), 2u);

  // Even an observer of the same object leaves the owning count alone.
  PtrTo<Tracked> observer(owner.get());
  // shared already owns this object, so taking an observer of it keeps both the ownership and the
  // count.
  shared = observer;
  EXPECT_EQ(owner.useCount(), 2u);
  EXPECT_TRUE(shared.owns());
  EXPECT_EQ(deaths, 0);
}

TEST(PtrTo, AssignmentReleasesTheOldObject) {
  int deathsA = 0, deathsB = 0;
  DynPtr<Tracked> a(new Tracked(deathsA));
  PtrTo<Tracked> handle = a;
  DynPtr<Tracked> b(new Tracked(deathsB));
  // a now shares b's object, but handle still counts the first object, so nothing is deleted yet.
  a = b;  // handle still owns the first object
  EXPECT_EQ(deathsA, 0);
  // Releasing the last count deletes the first object; b's count becomes 3 (a, b, handle).
  handle = b;
  EXPECT_EQ(deathsA, 1);
  EXPECT_EQ(b.useCount(), 3u);
  handle = PtrTo<Tracked>();
  EXPECT_EQ(b.useCount(), 2u);
  EXPECT_EQ(deathsB, 0);
}

TEST(PtrTo, OwningNullHandleHoldsACount) {
  // A null DynPtr still allocates a count, starting at 1, that copies raise.
  DynPtr<std::string> empty(nullptr);
  EXPECT_EQ(empty.useCount(), 1u);
  EXPECT_TRUE(empty.isNull());
  PtrTo<std::string> copy = empty;
  EXPECT_EQ(empty.useCount(), 2u);
}  // leak checkers see the count freed

TEST(PtrTo, BaseHandleDeletesThroughVirtualDestructor) {
  int deaths = 0;
  {
    PtrTo<Tracked> base;
    {
      DynPtr<TrackedChild> child(new TrackedChild(deaths));
      base = child;
      EXPECT_EQ(child.useCount(), 2u);
    }
    EXPECT_EQ(deaths, 0);
    PtrTo<const Tracked> readOnly = base;
    // The const handle and the base handle share the derived object's count, which survives the
    // DynPtr's scope.
    EXPECT_EQ(base.useCount(), 2u);
  }
  EXPECT_EQ(deaths, 1);
}

TEST(ValArray, AdditionGrowsTheShorterLeftOperand) {
  ValArray<double> shorter{1.0, 2.0};
  const ValArray<double> longer{10.0, 20.0, 30.0, 40.0};
  // A shorter left operand grows to the right's length, taking the right's extra elements
  // unchanged.
  shorter += longer;
  EXPECT_EQ(shorter, (ValArray<double>{11.0, 22.0, 30.0, 40.0}));
}

TEST(ValArray, AdditionOfAShorterArrayKeepsTheTail) {
  ValArray<double> longer{10.0, 20.0, 30.0};
  longer += ValArray<double>{1.0};
  EXPECT_EQ(longer, (ValArray<double>{11.0, 20.0, 30.0}));
  // A shorter right operand leaves the tail as it is, and an empty one changes nothing.
  longer += ValArray<double>();
  EXPECT_EQ(longer, (ValArray<double>{11.0, 20.0, 30.0}));
}

TEST(ValArray, ScalingMultipliesEveryElement) {
  const ValArray<double> values{1.5, -2.0, 0.0};
  EXPECT_EQ(values * 2.0, (ValArray<double>{3.0, -4.0, 0.0}));
  EXPECT_EQ(0.5 * values, (ValArray<double>{0.75, -1.0, 0.0}));
  ValArray<double> inPlace = values;
  inPlace *= -1.0;
  EXPECT_EQ(inPlace[0], -1.5);
  EXPECT_EQ(inPlace.size(), 3u);
}

TEST(ValArray, SharedThroughAnOwningHandle) {
  // (2, 1.0) makes {1, 1}; adding through view changes the shared array to {2, 2, 1}.
  DynPtr<ValArray<double>> sum(new ValArray<double>(2, 1.0));
  PtrTo<ValArray<double>> view = sum;
  *view += ValArray<double>{1.0, 1.0, 1.0};
  EXPECT_EQ(*sum, (ValArray<double>{2.0, 2.0, 1.0}));
}

}  // namespace
