#include "util/SlotAllocator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <thread>
#include <vector>

namespace {
struct Record {
  void *p;
  std::size_t size;
  unsigned char mark;
};

// Fills a record with its mark, so that two records sharing bytes show as a wrong mark.
void Mark(const Record &r) { std::memset(r.p, r.mark, r.size); }
bool Intact(const Record &r) {
  const auto *b = static_cast<const unsigned char *>(r.p);
  return std::all_of(b, b + r.size, [&](unsigned char c) { return c == r.mark; });
}

// Records of one size, sized to fill several blocks.
std::vector<Record> Many(std::size_t size, std::size_t count, unsigned char mark) {
  std::vector<Record> rs;
  for (std::size_t i = 0; i < count; ++i) {
    rs.push_back({SlotAllocator::Allocate(size), size, static_cast<unsigned char>(mark + i)});
    Mark(rs.back());
  }
  return rs;
}

void FreeAll(std::vector<Record> &rs) {
  for (const Record &r : rs)
    SlotAllocator::Free(r.p, r.size);
  rs.clear();
}
} // namespace

// Every size up to the largest slot and beyond it gets aligned room of its own: records of all
// sizes, many of each, never overlap, and each keeps what was written into it while the others are
// written and freed.
TEST(SlotAllocator, EverySizeGetsAlignedRoomOfItsOwn) {
  std::vector<Record> all;
  std::mt19937 rng(7);
  for (std::size_t size : {std::size_t(0), std::size_t(1), std::size_t(7), std::size_t(8), std::size_t(9),
                           std::size_t(24), std::size_t(88), std::size_t(176), SlotAllocator::MaxSlot - 1,
                           SlotAllocator::MaxSlot, SlotAllocator::MaxSlot + 1, std::size_t(4096)}) {
    for (int i = 0; i < 300; ++i) {
      const std::size_t bytes = std::max<std::size_t>(size, 1);
      all.push_back({SlotAllocator::Allocate(size), bytes, static_cast<unsigned char>(rng())});
      ASSERT_NE(all.back().p, nullptr);
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(all.back().p) % SlotAllocator::SlotAlignment, 0u) << size;
      Mark(all.back());
    }
  }
  // Free every other record, make new ones into the gaps, and look at all of them again.
  std::vector<Record> kept;
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (i % 2)
      SlotAllocator::Free(all[i].p, all[i].size);
    else
      kept.push_back(all[i]);
  }
  for (std::size_t i = 1; i < all.size(); i += 2) {
    kept.push_back({SlotAllocator::Allocate(all[i].size), all[i].size, static_cast<unsigned char>(rng())});
    Mark(kept.back());
  }
  std::set<std::uintptr_t> starts;
  for (const Record &r : kept) {
    EXPECT_TRUE(Intact(r)) << r.size;
    starts.insert(reinterpret_cast<std::uintptr_t>(r.p));
  }
  EXPECT_EQ(starts.size(), kept.size());
  FreeAll(kept);
}

// Records grow into further blocks as they are made, and the blocks go back when their records
// are freed, in any order: models made and dropped one after another, or side by side, leave
// behind no more than a spare block of each size.
TEST(SlotAllocator, BlocksGrowWithTheRecordsAndGoBackWithThem) {
  const SlotAllocator::TUsage before = SlotAllocator::Usage();
  constexpr std::size_t kRecords = 20000; // some blocks of each size
  for (int round = 0; round < 5; ++round) {
    std::vector<Record> a = Many(80, kRecords, 1), b = Many(176, kRecords, 2);
    const SlotAllocator::TUsage during = SlotAllocator::Usage();
    EXPECT_EQ(during.Records, before.Records + 2 * kRecords);
    // A block of 64 KiB holds at most 64 KiB / 80 records.
    EXPECT_GE(during.Blocks, before.Blocks + kRecords * 80 / 65536 + kRecords * 176 / 65536);
    // Freed in another order than made.
    std::shuffle(a.begin(), a.end(), std::mt19937(round));
    std::reverse(b.begin(), b.end());
    for (const Record &r : a)
      EXPECT_TRUE(Intact(r));
    FreeAll(a);
    FreeAll(b);
    const SlotAllocator::TUsage after = SlotAllocator::Usage();
    EXPECT_EQ(after.Records, before.Records);
    EXPECT_LE(after.Blocks, before.Blocks + 2); // a spare of each size at most
  }
  // Many small models side by side, dropped in turn.
  std::vector<std::vector<Record>> models;
  for (int m = 0; m < 50; ++m)
    models.push_back(Many(8 * (1 + m % 6), 500, static_cast<unsigned char>(m)));
  for (std::size_t m = 0; m < models.size(); m += 2)
    FreeAll(models[m]);
  for (const auto &model : models)
    for (const Record &r : model)
      EXPECT_TRUE(Intact(r));
  for (auto &model : models)
    FreeAll(model);
  EXPECT_EQ(SlotAllocator::Usage().Records, before.Records);
  EXPECT_LE(SlotAllocator::Usage().Blocks, before.Blocks + 8);
}

// Threads make and free records at once, also records that another thread made, as a parse on a
// thread of its own hands its model to the window that frees it.
TEST(SlotAllocator, ThreadsShareTheBlocks) {
  const SlotAllocator::TUsage before = SlotAllocator::Usage();
  constexpr int kThreads = 4;
  std::vector<std::vector<Record>> made(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t, &made] {
      std::mt19937 rng(t);
      std::vector<Record> mine;
      for (int i = 0; i < 20000; ++i) {
        const std::size_t size = 8 + rng() % 200;
        mine.push_back({SlotAllocator::Allocate(size), size, static_cast<unsigned char>(t * 50 + i)});
        Mark(mine.back());
        if (rng() % 3 == 0) {
          const std::size_t k = rng() % mine.size();
          ASSERT_TRUE(Intact(mine[k]));
          SlotAllocator::Free(mine[k].p, mine[k].size);
          mine.erase(mine.begin() + std::ptrdiff_t(k));
        }
      }
      made[std::size_t(t)] = std::move(mine);
    });
  for (auto &t : threads)
    t.join();
  threads.clear();
  // Each thread frees the records of the next.
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t, &made] {
      for (const Record &r : made[std::size_t((t + 1) % kThreads)]) {
        EXPECT_TRUE(Intact(r));
        SlotAllocator::Free(r.p, r.size);
      }
    });
  for (auto &t : threads)
    t.join();
  EXPECT_EQ(SlotAllocator::Usage().Records, before.Records);
}

// A class that takes the allocator as its operator new hands each derived object's own size to
// delete, also through a pointer to its base.
TEST(SlotAllocator, DerivedObjectsGoBackWithTheirOwnSize) {
  struct Base {
    VEL_SLOT_ALLOCATED
    virtual ~Base() = default;
    char small[8] = {};
  };
  struct Larger : Base {
    char more[200] = {};
  };
  struct Huge : Base {
    char more[2000] = {};
  };
  const SlotAllocator::TUsage before = SlotAllocator::Usage();
  std::vector<std::unique_ptr<Base>> objects;
  for (int i = 0; i < 1000; ++i) {
    objects.emplace_back(new Base);
    objects.emplace_back(new Larger);
    objects.emplace_back(new Huge); // beyond the largest slot: from the general heap
  }
  EXPECT_EQ(SlotAllocator::Usage().Records, before.Records + 2000);
  objects.clear();
  EXPECT_EQ(SlotAllocator::Usage().Records, before.Records);
}
