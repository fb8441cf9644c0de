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
    QTest::newRow("non-keys pass through")
        << QString::fromUtf16(u"\u00E9 1 ! | \U0001F600 \u05E9\u05DC\u05D5\u05DD")
        << QString::fromUtf16(u"\u00E9 1 ! | \U0001F600 \u05E9\u05DC\u05D5\u05DD");
}

void TestTranslation::examples()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);

    QCOMPARE(QString::fromStdU16String(TranslateText(input.toStdU16String())), expected);
}

using Translate = void (*)(std::u16string_view, char16_t *);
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
    for (std::size_t unit = 0; unit < all.size(); ++unit)
        all[unit] = static_cast<char16_t>(unit);

    std::u16string once(all.size(), u'\0');
    translate(all, once.data());
    for (std::size_t unit = 0; unit < all.size(); ++unit) {
        if (once[unit] != expected::lookAlike(all[unit]))
            QFAIL(qPrintable(QStringLiteral("U+%1 became U+%2")
                                 .arg(unit, 4, 16, QLatin1Char('0'))
                                 .arg(int(once[unit]), 4, 16, QLatin1Char('0'))));
    }
    std::u16string twice(all.size(), u'\0');
    translate(once, twice.data());
    QVERIFY(twice == once);
}

void TestTranslation::vectorMatchesPlain()
{
    // Lengths around the vector width and misaligned starts, with units
    // chosen near every boundary the vector routine treats specially.
    const char16_t edges[] = {0x00, 0x1F, 0x20, 0x2C, 0x3F, 0x40, 0x7F, 0x80, 0xFF,
                              0x100, 0x12C, 0x161, 0x7FFF, 0x8000, 0xD800, 0xFF61, 0xFFFF};
    std::mt19937 random(20261212);
    std::uniform_int_distribution<int> pick(0, 2);
    std::uniform_int_distribution<int> ascii(0, 0x7F);
    std::uniform_int_distribution<int> edge(0, std::size(edges) - 1);
    std::uniform_int_distribution<int> any(0, 0xFFFF);

    std::u16string buffer(300, u'\0');
    for (char16_t &unit : buffer) {
        const int kind = pick(random);
        unit = char16_t(kind == 0 ? ascii(random) : kind == 1 ? edges[edge(random)] : any(random));
    }
    std::u16string fast(buffer.size() + 8, u'\0');
    std::u16string plain(buffer.size() + 8, u'\0');
    for (std::size_t offset = 0; offset < 4; ++offset) {
        for (std::size_t length = 0; length + offset <= buffer.size(); ++length) {
            const std::u16string_view in(buffer.data() + offset, length);
            vexlor::TranslateText(in, fast.data() + offset);
            vexlor::TranslateTextPlain(in, plain.data() + offset);
            if (fast != plain)
                QFAIL(qPrintable(QStringLiteral("differ at offset %1, length %2").arg(offset).arg(length)));
        }
    }
}

void TestTranslation::tableIsSound()
{
    std::map<char16_t, char16_t> keys;
    for (const auto &entry : vexlor::LookAlikeTable) {
        QVERIFY2(keys.emplace(entry.from, entry.to).second, "a key appears twice");
        QVERIFY(entry.from < 0x80);
        QVERIFY(entry.to >= 0x7C && entry.to <= 0xFE);
    }
    for (const auto &entry : vexlor::LookAlikeTable)
        QVERIFY2(!keys.contains(entry.to), "an output is also a key");
}

QTEST_APPLESS_MAIN(TestTranslation)
#include "tst_translation.moc"
