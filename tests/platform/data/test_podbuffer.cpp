#include "platform/data/datasets/podbuffer.h"

#include <gtest/gtest.h>

#include <numeric>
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
