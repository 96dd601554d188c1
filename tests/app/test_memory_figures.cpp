/*
 * Pins the number rules of MemoryFigures. Byte counts become megabytes rounded half up to one
 * decimal. Free and used percentages are each truncated on their own, and a zero or negative total
 * gives 0. Whole-number text rounds halves to even. General text shows at most one decimal, with
 * the locale's separator, no grouping and no exponent.
 */
#include <core/language/MemoryFigures.h>

#include <gtest/gtest.h>

using namespace MemoryFigures;

TEST(MemoryFigures, DisplayMegabytesRoundHalvesUpToOneDecimal)
{
    struct Case {
        uint64_t bytes;
        double megabytes;
    };
    // The sizes past 2^31 and at 4 TiB make sure large counts neither wrap nor lose their decimal.
    const Case cases[] = {
        {1073741824ull, 1028.5}, // 2^30
        {536870912ull, 514.2},   // 2^29
        {1067522720ull, 1022.5},
        {25769803776ull, 24683.0},     // 24 GiB, far above 2^31
        {4398046511104ull, 4212559.1}, // 4 TiB
        {0, 0.0},
        {52201ull, 0.0}, // 0.04999... rounds down to zero
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(displayMegabytes(c.bytes), c.megabytes) << c.bytes;
}

TEST(MemoryFigures, PercentagesAreTruncatedSeparately)
{
    // Free is 514.2/1028.5 ≈ 0.49995 and truncates to 49. Used is 514.3/1028.5 ≈ 0.50004 and
    // truncates to 50. So the two need not add up to 100.
    EXPECT_EQ(freePercent(1028.5, 514.2), 49);
    EXPECT_EQ(usedPercent(1028.5, 514.2), 50);
    // When all of the total is free, free is 100; when none is free, used is 100.
    EXPECT_EQ(freePercent(100.0, 100.0), 100);
    EXPECT_EQ(usedPercent(100.0, 0.0), 100);
}

TEST(MemoryFigures, ZeroOrNegativeTotalNeverDivides)
{
    // Each guarded case returns 0 instead of dividing by a zero or negative total.
    EXPECT_EQ(freePercent(0.0, 0.0), 0);
    EXPECT_EQ(usedPercent(0.0, 5.0), 0);
    EXPECT_EQ(freePercent(-1.0, 5.0), 0);
}

TEST(MemoryFigures, WholeNumbersRoundHalvesToEven)
{
    struct Case {
        double value;
        const char* text;
    };
    // Halves go to the even neighbour: 1028.5 and 1022.5 round down, 1023.5 rounds up, and -2.5
    // becomes -2.
    const Case cases[] = {
        {1028.5, "1028"}, {1022.5, "1022"},   {1023.5, "1024"},
        {514.3, "514"},   {0.5, "0"},         {-2.5, "-2"},
        {-3.7, "-4"},     {24683.0, "24683"}, {17668753518771.0, "17668753518771"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wholeNumberText(c.value).toStdString(), c.text) << c.value;
}

TEST(MemoryFigures, GeneralNumberShowsAtMostTheOneDecimalWithTheLocaleSeparator)
{
    // Fixed locales keep the separator checks independent of the machine's own settings.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale spanish(QLocale::Spanish, QLocale::Spain);
    EXPECT_EQ(generalNumberText(514.2, english), QStringLiteral("514.2"));
    EXPECT_EQ(generalNumberText(394.0, english), QStringLiteral("394"));
    EXPECT_EQ(generalNumberText(1022.5, english), QStringLiteral("1022.5"));
    EXPECT_EQ(generalNumberText(23750.4, english), QStringLiteral("23750.4")); // no grouping
    EXPECT_EQ(generalNumberText(23750.4, spanish), QStringLiteral("23750,4"));
    EXPECT_EQ(generalNumberText(4212559.1, english), QStringLiteral("4212559.1")); // no exponent
}
