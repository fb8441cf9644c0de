/*
 * Names the XSETTINGS selection for an X display and reads one setting from the settings
 * property's bytes. It walks the records in the byte order the header gives and gives an empty
 * QVariant when the setting is absent or the data is short or of an unknown type.
 */
#include "XSettings.h"

#include <QtEndian>

namespace Desktop {

QByteArray xsettingsSelection(const QByteArray &display)
{
    // The screen number follows the dot after the last colon, with 0 when there is none: ":1.2"
    // gives _XSETTINGS_S2 and ":0" gives _XSETTINGS_S0.
    return "_XSETTINGS_S" + display.mid(display.lastIndexOf(':') + 1).split('.').value(1, "0");
}

QVariant xsetting(const QByteArray &settings, const QByteArray &wanted)
{
    // The header is 12 bytes, with the record count at offset 8.
    if (settings.size() < 12)
        return {};
    // The daemon writes in its own byte order, named by the first byte.
    const bool big = settings.at(0) != 0;
    const auto word = [&settings, big](qsizetype at) {
        return big ? qFromBigEndian<quint32>(settings.constData() + at)
                   : qFromLittleEndian<quint32>(settings.constData() + at);
    };
    const quint32 count = word(8);
    qsizetype at = 12;
    for (quint32 i = 0; i < count && at + 4 <= settings.size(); ++i) {
        const quint8 type = quint8(settings.at(at));
        const qsizetype nameSize = big ? qFromBigEndian<quint16>(settings.constData() + at + 2)
                                       : qFromLittleEndian<quint16>(settings.constData() + at + 2);
        const QByteArray name = settings.mid(at + 4, nameSize);
        // Each record holds a type byte, a pad byte, a 2-byte name length, the name padded to 4,
        // and a 4-byte serial. A 13-byte name therefore moves at by 4 + 16 + 4 = 24.
        at += 4 + ((nameSize + 3) & ~3) + 4; // the name, then its serial
        if (at + 4 > settings.size())
            return {};
        if (type == 0) { // an integer
            if (name == wanted)
                return qint32(word(at));
            at += 4;
        } else if (type == 1) { // a string: its length, then its bytes
            const qsizetype size = qsizetype(word(at));
            if (size < 0 || at + 4 + size > settings.size())
                return {};
            if (name == wanted)
                return settings.mid(at + 4, size);
            // The string's bytes are padded to a multiple of 4.
            at += 4 + ((size + 3) & ~3);
        } else if (type == 2) { // a colour
            // A colour holds four 16-bit channels, 8 bytes.
            at += 8;
        } else {
            // The length of an unknown type is unknown, so the walk cannot go on.
            return {};
        }
    }
    return {};
}

} // namespace Desktop
