/*
 * Follows one reference-counted type through creation, autorelease and smart-pointer ownership,
 * with a static count of live instances showing when deletion happens. Each test sets that count
 * to zero before creating anything, so a tracked object left in the pool by earlier code would
 * upset the numbers.
 */
#include <gtest/gtest.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"

using namespace engine;

namespace {
struct Tracked : Ref {
    static inline int alive = 0;
    Tracked() { ++alive; }
    ~Tracked() override { --alive; }
    bool init() { return true; }
    static Tracked* create(bool succeed = true) {
        auto* t = new (std::nothrow) Tracked();
        return createdOrNull(t, t && succeed && t->init());
    }
};
}  // namespace

TEST(Ref, PoolDropsCreatorReferenceOnDrain) {
    AutoreleasePool::getInstance().clear();
    Tracked::alive = 0;
    Tracked* kept = Tracked::create();
    Tracked::create();
    // This raises kept to two references, so the drain takes it back to one while the other object
    // is deleted.
    kept->retain();
    EXPECT_EQ(Tracked::alive, 2);
    AutoreleasePool::getInstance().clear();
    EXPECT_EQ(Tracked::alive, 1);
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    kept->release();
    EXPECT_EQ(Tracked::alive, 0);
}

TEST(Ref, FailedInitIsDeletedAndNull) {
    Tracked::alive = 0;
    EXPECT_EQ(Tracked::create(false), nullptr);
    EXPECT_EQ(Tracked::alive, 0);
}

TEST(RefPtr, OwnsAcrossDrainAndSelfAssignment) {
    Tracked::alive = 0;
    RefPtr<Tracked> held = Tracked::create();
    AutoreleasePool::getInstance().clear();
    EXPECT_EQ(Tracked::alive, 1);
    held = held.get();  // self-reset must not free
    EXPECT_EQ(Tracked::alive, 1);
    RefPtr<Tracked> moved = std::move(held);
    // The move empties held, so resetting moved drops the last reference.
    EXPECT_FALSE(held);
    moved.reset();
    EXPECT_EQ(Tracked::alive, 0);
}
