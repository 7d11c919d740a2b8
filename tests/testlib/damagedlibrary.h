#pragma once

// Copies of built libraries damaged the ways a disk or a cut-off copy damages them: cut
// short, a segment overwritten, a library it needs renamed away; and shared objects made
// by hand, as small as the library check reads them.
#include <QByteArray>
#include <QByteArrayList>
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

// A shared object of this machine's kind with one loaded segment holding its dynamic
// section and string table: a needed entry for each of `needed`, and a run path unless it
// is empty.
inline QByteArray craftedLibrary(const QByteArrayList &needed, const QByteArray &runPath = QByteArray())
{
    const qsizetype entries = needed.size() + (runPath.isEmpty() ? 0 : 1) + 3;
    const std::uint64_t dynamicAt = sizeof(ElfW(Ehdr)) + 2 * sizeof(ElfW(Phdr));
    const std::uint64_t dynamicSize = std::uint64_t(entries) * sizeof(ElfW(Dyn));
    const std::uint64_t stringsAt = dynamicAt + dynamicSize;
    QByteArray strings(1, '\0');
    QList<ElfW(Dyn)> dynamic;
    for (const QByteArray &name : needed) {
        dynamic.append(ElfW(Dyn){DT_NEEDED, {std::uint64_t(strings.size())}});
        strings.append(name).append('\0');
    }
    if (!runPath.isEmpty()) {
        dynamic.append(ElfW(Dyn){DT_RUNPATH, {std::uint64_t(strings.size())}});
        strings.append(runPath).append('\0');
    }
    dynamic.append(ElfW(Dyn){DT_STRTAB, {stringsAt}});
    dynamic.append(ElfW(Dyn){DT_STRSZ, {std::uint64_t(strings.size())}});
    dynamic.append(ElfW(Dyn){DT_NULL, {0}});
    const std::uint64_t size = stringsAt + std::uint64_t(strings.size());

    ElfW(Ehdr) header{};
    std::memcpy(header.e_ident, ELFMAG, SELFMAG);
    header.e_ident[EI_CLASS] = sizeof(void *) == 8 ? ELFCLASS64 : ELFCLASS32;
    header.e_ident[EI_DATA] = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? ELFDATA2LSB : ELFDATA2MSB;
    header.e_ident[EI_VERSION] = EV_CURRENT;
    header.e_type = ET_DYN;
#if defined(__x86_64__)
    header.e_machine = EM_X86_64;
#elif defined(__aarch64__)
    header.e_machine = EM_AARCH64;
#else
#error "the machine of this build"
#endif
    header.e_version = EV_CURRENT;
    header.e_phoff = sizeof header;
    header.e_ehsize = sizeof header;
    header.e_phentsize = sizeof(ElfW(Phdr));
    header.e_phnum = 2;
    ElfW(Phdr) segments[2]{};
    segments[0].p_type = PT_LOAD;
    segments[0].p_filesz = segments[0].p_memsz = size;
    segments[0].p_flags = PF_R;
    segments[0].p_align = 0x1000;
    segments[1].p_type = PT_DYNAMIC;
    segments[1].p_offset = segments[1].p_vaddr = dynamicAt;
    segments[1].p_filesz = segments[1].p_memsz = dynamicSize;
    segments[1].p_flags = PF_R;
    segments[1].p_align = 8;
    QByteArray whole;
    whole.reserve(qsizetype(size));
    whole.append(reinterpret_cast<const char *>(&header), sizeof header);
    whole.append(reinterpret_cast<const char *>(segments), sizeof segments);
    whole.append(reinterpret_cast<const char *>(dynamic.constData()), qsizetype(dynamicSize));
    whole.append(strings);
    return whole;
}

inline bool writeLibraryFile(const QString &path, const QByteArray &bytes)
{
    QFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
}

} // namespace TestLib
