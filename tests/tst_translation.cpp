/*
 * Tests the look-alike translation in four ways: fixed examples compared with their expected text;
 * every UTF-16 unit, through both the dispatching and the plain routine, compared with
 * expected::lookAlike and translated a second time; the vector routine held to the plain loop over
 * random buffers, shifted starts and marks at each place; and the table itself checked for
 * repeated keys, key and output ranges, and outputs that are also keys.
 */
#include "LookAlikes.h"
#include "TranslateText.h"

#include <QTest>

#include <map>
#include <random>

using vexlor::TranslateText;

class TestTranslation : public QObject
{
    Q_OBJECT

private slots:
    void examples_data();
    void examples();
    void everyCodeUnit_data();
    void everyCodeUnit();
    void vectorMatchesPlain();
    void tableIsSound();
};

void TestTranslation::examples_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    // An empty input gives an empty output, since the result always has in.size() units.
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("hello world") << QStringLiteral("Hello, World?")
                                 << QString::fromUtf16(u"H\u00EB||\u00F8\u00B8 W\u00F8r|d\u00BF");
    QTest::newRow("case matters, b stays")
        << QStringLiteral("ABC abc") << QString::fromUtf16(u"\u00C5\u00DF\u00C7 \u00E2b\u00A2");
    QTest::newRow("pangram, full stop unchanged")
        << QStringLiteral("The quick brown fox jumps over the lazy dog.")
        << QString::fromUtf16(u"Th\u00EB \u00B6\u00B5\u00EC\u00A2k br\u00F8w\u00F1 f\u00F8\u00D7 "
                              u"j\u00B5m\u00FEs \u00F8v\u00EBr th\u00EB |\u00E2z\u00FD d\u00F8g.");
    QTest::newRow("line breaks pass through")
        << QStringLiteral("line one\r\nline two")
        << QString::fromUtf16(u"|\u00EC\u00F1\u00EB \u00F8\u00F1\u00EB\r\n|\u00EC\u00F1\u00EB tw\u00F8");
    // Every key, in the order the design lists them.
    QTest::newRow("the whole table")
        << QStringLiteral("aceilnopquxyABCDEILNOUY?,")
        << QString::fromUtf16(u"\u00E2\u00A2\u00EB\u00EC|\u00F1\u00F8\u00FE\u00B6\u00B5\u00D7"
                              u"\u00FD\u00C5\u00DF\u00C7\u00D0\u00CA\u00CF\u00A3\u00D1\u00D5"
                              u"\u00DC\u00A5\u00BF\u00B8");
    // A letter that carries combining marks is another letter, left whole,
    // as its precomposed form is; a mark is no key of its own.
    QTest::newRow("e and a combining acute, as é stays")
        << QString::fromUtf16(u"cafe\u0301 caf\u00E9") << QString::fromUtf16(u"\u00A2\u00E2fe\u0301 \u00A2\u00E2f\u00E9");
    // The o is followed by U+0308, a mark, so it stays; U+0304 is no key; the n has no mark after
    // it and becomes ñ.
    QTest::newRow("a letter with two marks")
        << QString::fromUtf16(u"o\u0308\u0304n") << QString::fromUtf16(u"o\u0308\u0304\u00F1");
    // Each a is followed by a unit inside one of the CombiningMarkBlocks, so none of them is
    // translated.
    QTest::newRow("a mark from each block")
        << QString::fromUtf16(u"a\u036F a\u1AB0 a\u1DFF a\u20D7 a\u20E3 a\uFE2F")
        << QString::fromUtf16(u"a\u036F a\u1AB0 a\u1DFF a\u20D7 a\u20E3 a\uFE2F");
    // A leading mark holds nothing back, so the e after it becomes ë; the final mark is no key and
    // passes through.
    QTest::newRow("a key after a mark, and at the end")
        << QString::fromUtf16(u"\u0301e \u0301") << QString::fromUtf16(u"\u0301\u00EB \u0301");
    // U+200D, U+FE0F, U+0370 and U+02FF lie outside every mark block (the last two just beside
    // U+0300-036F), so each a still becomes â.
    QTest::newRow("joiners and selectors are no marks")
        << QString::fromUtf16(u"a\u200D a\uFE0F a\u0370 a\u02FF")
        << QString::fromUtf16(u"\u00E2\u200D \u00E2\uFE0F \u00E2\u0370 \u00E2\u02FF");
    // The mark just past a vector block of 32 units, and one inside a block.
    QTest::newRow("a mark across a block's end")
        << QString(31, u'x') + QString::fromUtf16(u"e\u0301") + QString(40, u'x')
        << QString(31, QChar(0xD7)) + QString::fromUtf16(u"e\u0301") + QString(40, QChar(0xD7));
    // The n is unit 40 and its mark unit 41, both inside the second 32-unit block (units 32..63).
    QTest::newRow("a mark inside a block")
        << QString(40, u'x') + QString::fromUtf16(u"n\u0303") + QString(40, u'x')
        << QString(40, QChar(0xD7)) + QString::fromUtf16(u"n\u0303") + QString(40, QChar(0xD7));
    // None of these units is a key: é is above 0x7F, and the emoji's surrogates pass through one
    // unit at a time.
    QTest::newRow("non-keys pass through")
        << QString::fromUtf16(u"\u00E9 1 ! | \U0001F600 \u05E9\u05DC\u05D5\u05DD")
        << QString::fromUtf16(u"\u00E9 1 ! | \U0001F600 \u05E9\u05DC\u05D5\u05DD");
}

void TestTranslation::examples()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);

    // The string-returning overload, which takes the vector path when the processor has AVX2.
    QCOMPARE(QString::fromStdU16String(TranslateText(input.toStdU16String())), expected);
}

using Translate = void (*)(std::u16string_view, char16_t *);
// Registering the function-pointer type lets it travel as a QFETCH data column.
Q_DECLARE_METATYPE(Translate)

void TestTranslation::everyCodeUnit_data()
{
    QTest::addColumn<Translate>("translate");

    QTest::newRow("as the program runs it") << Translate(&vexlor::TranslateText);
    QTest::newRow("plain loop") << Translate(&vexlor::TranslateTextPlain);
}

void TestTranslation::everyCodeUnit()
{
    QFETCH(Translate, translate);

    // All 65536 units in one text, surrogates included, so order and length
    // are checked along with each unit.
    std::u16string all(0x10000, u'\0');
    // The index is the unit's value, so all[u] holds U+u.
    for (std::size_t unit = 0; unit < all.size(); ++unit)
        all[unit] = static_cast<char16_t>(unit);

    std::u16string once(all.size(), u'\0');
    translate(all, once.data());
    for (std::size_t unit = 0; unit < all.size(); ++unit) {
        // The failure message prints the input and the output unit as four hex digits each.
        if (once[unit] != expected::lookAlike(all[unit]))
            QFAIL(qPrintable(QStringLiteral("U+%1 became U+%2")
                                 .arg(unit, 4, 16, QLatin1Char('0'))
                                 .arg(int(once[unit]), 4, 16, QLatin1Char('0'))));
    }
    // Translating the output again must change nothing, as no output is also a key.
    std::u16string twice(all.size(), u'\0');
    translate(once, twice.data());
    QVERIFY(twice == once);
}

void TestTranslation::vectorMatchesPlain()
{
    // Lengths around the vector width and misaligned starts, with units
    // chosen near every boundary the vector routine treats specially.
    const char16_t edges[] = {0x00,   0x1F,   0x20,   0x2C,   0x3F,   0x40,   0x7F,   0x80,
                              0xFF,   0x100,  0x12C,  0x161,  0x2FF,  0x300,  0x301,  0x36F,
                              0x370,  0x1AB0, 0x1DFF, 0x20D0, 0x20FF, 0xFE20, 0xFE2F, 0xFE30,
                              0x7FFF, 0x8000, 0xD800, 0xFF61, 0xFFFF};
    // A fixed seed gives the same buffer on every run, so a failure can be reproduced.
    std::mt19937 random(20261212);
    std::uniform_int_distribution<int> pick(0, 2);
    std::uniform_int_distribution<int> ascii(0, 0x7F);
    std::uniform_int_distribution<int> edge(0, std::size(edges) - 1);
    std::uniform_int_distribution<int> any(0, 0xFFFF);

    std::u16string buffer(300, u'\0');
    for (char16_t &unit : buffer) {
        // Kind 0 picks ASCII, where all keys lie; kind 1 a unit from edges; kind 2 any unit.
        const int kind = pick(random);
        unit = char16_t(kind == 0 ? ascii(random) : kind == 1 ? edges[edge(random)] : any(random));
    }
    // Both outputs are compared whole, so a write outside [offset, offset + length) that differs
    // between the routines fails too.
    std::u16string fast(buffer.size() + 8, u'\0');
    std::u16string plain(buffer.size() + 8, u'\0');
    // Offsets 0..3 shift the start against alignment; lengths grow from 0, crossing 33, the first
    // length at which the vector loop (k + 33 <= n) runs.
    for (std::size_t offset = 0; offset < 4; ++offset) {
        for (std::size_t length = 0; length + offset <= buffer.size(); ++length) {
            const std::u16string_view in(buffer.data() + offset, length);
            vexlor::TranslateText(in, fast.data() + offset);
            vexlor::TranslateTextPlain(in, plain.data() + offset);
            if (fast != plain)
                QFAIL(qPrintable(QStringLiteral("differ at offset %1, length %2").arg(offset).arg(length)));
        }
    }
    // Each mark's first and last unit, and the units beside them, after a
    // key at every place in two vector blocks.
    const char16_t marks[] = {0x2FF,  0x300,  0x36F,  0x370,  0x1AAF, 0x1AB0, 0x1AFF, 0x1B00, 0x1DBF,
                              0x1DC0, 0x1DFF, 0x1E00, 0x20CF, 0x20D0, 0x20FF, 0x2100, 0xFE1F, 0xFE20,
                              0xFE2F, 0xFE30};
    for (const char16_t mark : marks) {
        // With at from 1 to 69 in 72 units, the mark sits in both 32-unit blocks and the tail,
        // including at 32, the unit just past the first block that the vector code peeks at.
        for (std::size_t at = 1; at < 70; ++at) {
            // e is a key, so the unit before the mark changes unless it is held back.
            std::u16string in(72, u'e');
            in[at] = mark;
            std::u16string fast(in.size(), u'\0'), plain(in.size(), u'\0');
            vexlor::TranslateText(in, fast.data());
            vexlor::TranslateTextPlain(in, plain.data());
            if (fast != plain)
                QFAIL(qPrintable(QStringLiteral("U+%1 at %2").arg(int(mark), 4, 16, QLatin1Char('0')).arg(at)));
        }
    }
}

void TestTranslation::tableIsSound()
{
    std::map<char16_t, char16_t> keys;
    for (const auto &entry : vexlor::LookAlikeTable) {
        // emplace's second is false when the key is already present.
        QVERIFY2(keys.emplace(entry.from, entry.to).second, "a key appears twice");
        QVERIFY(entry.from < 0x80);
        QVERIFY(entry.to >= 0x7C && entry.to <= 0xFE);
    }
    // A second pass, after all keys are collected, so an output equal to a key listed later is
    // caught too.
    for (const auto &entry : vexlor::LookAlikeTable)
        QVERIFY2(!keys.contains(entry.to), "an output is also a key");
}

// No application object is created; these tests only handle strings.
QTEST_APPLESS_MAIN(TestTranslation)
#include "tst_translation.moc"
