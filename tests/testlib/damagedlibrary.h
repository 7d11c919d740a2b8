#pragma once

// Copies of built libraries damaged the ways a disk or a cut-off copy damages them: cut
// short, a segment overwritten, a library it needs renamed away.
#include <QByteArray>
#include <QFile>
#include <QList>

#include <link.h>

#include <cstring>

namespace TestLib {

inline ElfW(Ehdr) elfHeader(const QByteArray &bytes)
{
    ElfW(Ehdr) header{};
    if (bytes.size() >= qsizetype(sizeof header))
        std::memcpy(&header, bytes.constData(), sizeof header);
    return header;
}

// The program headers of a sound library.
inline QList<ElfW(Phdr)> programHeaders(const QByteArray &bytes)
{
    const ElfW(Ehdr) header = elfHeader(bytes);
    QList<ElfW(Phdr)> segments;
    for (int i = 0; i < header.e_phnum; ++i) {
        ElfW(Phdr) segment;
        const qsizetype at = qsizetype(header.e_phoff + i * sizeof segment);
        if (at + qsizetype(sizeof segment) > bytes.size())
            break;
        std::memcpy(&segment, bytes.constData() + at, sizeof segment);
        segments.append(segment);
    }
    return segments;
}

// Where the last loadable segment's bytes end in the file.
inline qint64 loadedPartEnd(const QByteArray &bytes)
{
    qint64 end = 0;
    for (const ElfW(Phdr) &segment : programHeaders(bytes)) {
        if (segment.p_type == PT_LOAD)
            end = qMax(end, qint64(segment.p_offset + segment.p_filesz));
    }
    return end;
}

enum class Damage { CutAt, FillCode, FillDynamic, RenameNeeded };

// The library as `damage` leaves it: cut at `value` bytes, its code segments or its
// dynamic section filled with the byte `value`, or every "liborbix_utilities.so" in it
// (the name of a library it needs) made a name no file has.
inline QByteArray damaged(QByteArray bytes, Damage damage, qint64 value)
{
    if (damage == Damage::CutAt)
        return bytes.left(value);
    if (damage == Damage::RenameNeeded)
        return bytes.replace("liborbix_utilities.so", "liborbix_utilitiex.so");
    for (const ElfW(Phdr) &segment : programHeaders(bytes)) {
        const bool code = segment.p_type == PT_LOAD && (segment.p_flags & PF_X);
        if (damage == Damage::FillCode ? code : segment.p_type == PT_DYNAMIC)
            std::memset(bytes.data() + segment.p_offset, int(value), segment.p_filesz);
    }
    return bytes;
}

inline bool copyDamaged(const QString &from, const QString &to, Damage damage, qint64 value)
{
    QFile in(from);
    QFile out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = damaged(in.readAll(), damage, value);
    return out.write(bytes) == bytes.size() && out.setPermissions(in.permissions());
}

} // namespace TestLib
