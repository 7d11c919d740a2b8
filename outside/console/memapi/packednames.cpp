/*
 * Shifts characters into place, so "AB" becomes 0x41420000; unpacking stops at the first zero
 * byte, which drops the padding but also cuts a name with a zero inside.
 */
#include "packednames.h"

int CPackedName_orbix::pack(const QString &name)
{
    quint32 packed = 0;
    for (int i = 0; i < kLength; ++i) {
        quint32 c = 0;
        if (i < name.size())
            c = name.at(i).unicode() < 0x100 ? name.at(i).unicode() : u'?';
        packed |= c << (8 * (kLength - 1 - i));
    }
    return int(packed);
}

QString CPackedName_orbix::unpack(int packed)
{
    QString name;
    for (int i = 0; i < kLength; ++i) {
        const char16_t c = char16_t((quint32(packed) >> (8 * (kLength - 1 - i))) & 0xFF);
        if (!c)
            break;
        name.append(QChar(c));
    }
    return name;
}
