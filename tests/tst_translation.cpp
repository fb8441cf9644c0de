#include "TranslateText.h"

#include <QTest>

#include <map>

using vexlor::TranslateText;

class TestTranslation : public QObject
{
    Q_OBJECT

private slots:
    void examples_data();
    void examples();
    void everyCodeUnit();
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

void TestTranslation::everyCodeUnit()
{
    std::map<char16_t, char16_t> keys;
    for (const auto &entry : vexlor::LookAlikeTable)
        keys[entry.from] = entry.to;

    // All 65536 units in one text, surrogates included, so order and length
    // are checked along with each unit.
    std::u16string all(0x10000, u'\0');
    for (std::size_t unit = 0; unit < all.size(); ++unit)
        all[unit] = static_cast<char16_t>(unit);

    const std::u16string once = TranslateText(all);
    QCOMPARE(once.size(), all.size());
    for (std::size_t unit = 0; unit < all.size(); ++unit) {
        const auto key = keys.find(all[unit]);
        const char16_t expected = key == keys.end() ? all[unit] : key->second;
        if (once[unit] != expected)
            QFAIL(qPrintable(QStringLiteral("U+%1 became U+%2")
                                 .arg(unit, 4, 16, QLatin1Char('0'))
                                 .arg(int(once[unit]), 4, 16, QLatin1Char('0'))));
    }
    QVERIFY(TranslateText(once) == once);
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
