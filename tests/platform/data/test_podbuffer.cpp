#include "platform/data/datasets/podbuffer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <numeric>
#include <thread>
#include <vector>

using namespace qv::data;

// A buffer keeps its values while it grows from a small block into a mapping of its own and on through
// several mappings; copies, moves and swaps keep theirs.
TEST(PodBuffer, KeepsItsValuesAcrossEveryKindOfGrowthCopyAndSwap)
{
    PodBuffer<quint64> b;
    std::vector<quint64> expected;
    for (quint64 i = 0; i < 400000; ++i) { // 3.2 MB: malloc, then mappings grown several times
        b.push_back(i * 2654435761u);
        expected.push_back(i * 2654435761u);
    }
    ASSERT_EQ(b.size(), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), b.data()));
    EXPECT_GE(b.capacity(), b.size());
    // The untouched end of a mapping holds no memory.
    EXPECT_LE(b.memoryUsage(), b.size() * sizeof(quint64) + 4096);

    PodBuffer<quint64> copy(b);
    b[0] = 7;
    EXPECT_EQ(copy[0], expected[0]);
    EXPECT_TRUE(std::equal(expected.begin() + 1, expected.end(), copy.data() + 1));

    PodBuffer<quint64> small;
    small.push_back(1);
    small.swap(copy);
    EXPECT_EQ(copy.size(), 1u);
    ASSERT_EQ(small.size(), expected.size());
    EXPECT_EQ(small[expected.size() - 1], expected.back());

    PodBuffer<quint64> moved(std::move(small));
    EXPECT_EQ(moved.size(), expected.size());
    copy = moved; // a small buffer takes a large one's values
    EXPECT_EQ(copy.size(), expected.size());
    EXPECT_EQ(copy[12345], expected[12345]);

    PodBuffer<char16_t> chars;
    chars.resize(300000, u'я');
    chars.append(u"конец", 5);
    EXPECT_EQ(chars[299999], u'я');
    EXPECT_EQ(chars[300004], u'ц');
}

// A large buffer freed is kept for a while and its pages taken by the next large buffer, which keeps the
// values it writes as it grows on; what is kept is bounded, given back on request and after a few seconds.
TEST(PodBuffer, AFreedLargeBufferIsKeptForAWhileAndTakenByTheNext)
{
    podblock::releaseKept();
    ASSERT_EQ(podblock::keptBytes(), 0u);
    const void *freed = nullptr;
    {
        PodBuffer<quint64> first;
        first.resize(std::size_t(1) << 20, 1); // 8 MB
        freed = first.data();
    }
    EXPECT_EQ(podblock::keptBytes(), std::size_t(8) << 20);

    PodBuffer<quint64> next;
    next.resize(std::size_t(1) << 20);
    EXPECT_EQ(next.data(), freed); // the same pages, written again
    EXPECT_EQ(podblock::keptBytes(), 0u);
    std::iota(next.data(), next.data() + next.size(), quint64(0));

    // Growing through a kept block a little larger than asked for, then past it, keeps what was written.
    {
        PodBuffer<char> a, b;
        a.resize(std::size_t(30) << 20);
        b.resize(std::size_t(3) << 20);
    }
    for (quint64 i = next.size(); i < (std::size_t(5) << 20); ++i)
        next.push_back(i);
    for (std::size_t i = 0; i < next.size(); ++i) {
        ASSERT_EQ(next[i], i);
    }
    EXPECT_LE(podblock::keptBytes(), std::size_t(33) << 20);

    // Never more than the bound, whether the blocks were written or not.
    {
        PodBuffer<char> big1, big2, big3;
        big1.reserve(podblock::CachedBytes / 2);
        big2.reserve(podblock::CachedBytes / 2);
        big3.reserve(podblock::CachedBytes / 2);
    }
    EXPECT_LE(podblock::keptBytes(), podblock::CachedBytes);
    EXPECT_GE(podblock::keptBytes(), podblock::CachedBytes / 2);
    podblock::releaseKept();
    EXPECT_EQ(podblock::keptBytes(), 0u);

    // A block far larger than asked for is cut: the rest stays kept for others.
    {
        PodBuffer<char> large;
        large.resize(std::size_t(64) << 20);
    }
    {
        PodBuffer<char> small;
        small.resize(std::size_t(1) << 20);
        EXPECT_EQ(podblock::keptBytes(), std::size_t(62) << 20);
    }
    EXPECT_EQ(podblock::keptBytes(), std::size_t(64) << 20);
    podblock::releaseKept();

    {
        PodBuffer<char16_t> texts;
        texts.resize(std::size_t(2) << 20, u'ж');
    }
    EXPECT_GT(podblock::keptBytes(), 0u);
    for (int waited = 0; waited < podblock::KeptMilliseconds * 3 && podblock::keptBytes() != 0; waited += 100)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(podblock::keptBytes(), 0u);
}
