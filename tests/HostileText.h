#pragma once

// Texts a user can type or paste that a text box could mangle, as rows of a
// Qt Test data table with one QString column, "text".

#include <QString>
#include <QTest>

inline void hostileTextRows()
{
    QTest::addColumn<QString>("text");

    QString controls; // every C0 and C1 control, DEL included
    for (char16_t c = 0; c < 0xA0; ++c)
        if (c < 0x20 || c >= 0x7F)
            controls += QChar(c);

    QTest::newRow("empty") << QString();
    QTest::newRow("CR, LF, CR LF and paragraph separator mixed")
        << QString::fromUtf16(u"one\r\ntwo\rthree\nfour\u2029five\r\n\r\n\n\rsix\r");
    QTest::newRow("line separator, no-break space, tab, form feed")
        << QString::fromUtf16(u"a\u2028b\u00A0c\td\fe\x0B\x1B");
    QTest::newRow("NUL") << QString::fromUtf16(u"nul", 3) + QChar(0) + QStringLiteral("end");
    QTest::newRow("tabs") << QStringLiteral("\tcol one\tcol two\t\t");
    QTest::newRow("control characters") << QStringLiteral("ctl:") + controls + QStringLiteral(":end");
    QTest::newRow("lone and reversed surrogates")
        << QString::fromUtf16(u"\xD800x\xDC00y\xDC00\xD800z") + QChar(0xD83D);
    QTest::newRow("right-to-left with marks")
        << QString::fromUtf16(u"\u202Bשלום\u202C \u200Fمرحبا\u200E, lol?");
    QTest::newRow("emoji with joiners and flags")
        << QString::fromUtf16(u"\U0001F468\u200D\U0001F469\u200D\U0001F467 \U0001F1EB\U0001F1F7 ok");
    QTest::newRow("byte-order mark, combining marks, text frame markers")
        << QString::fromUtf16(u"\uFEFFe\u0301a\u0308 \uFDD0x\uFDD1 \uFFFC");
}
