#pragma once

// What the dynamic linker and the ELF file say about a library, for tests that load and
// unload plug-ins.

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <dlfcn.h>

namespace TestLib {

// True while the library is mapped, whoever loaded it. Asks without loading it.
inline bool libraryIsLoaded(const QString &path)
{
    void *handle = dlopen(QFile::encodeName(path).constData(), RTLD_LAZY | RTLD_NOLOAD);
    if (!handle)
        return false;
    dlclose(handle);
    return true;
}

// The dynamic symbols the library defines, as "BINDING name" (for example "GLOBAL
// orbix_factory", "UNIQUE _ZTS..."). Empty with *error set when readelf cannot tell.
inline QStringList definedDynamicSymbols(const QString &path, QString *error)
{
    const QString readelf = QStandardPaths::findExecutable(QStringLiteral("readelf"));
    if (readelf.isEmpty()) {
        *error = QStringLiteral("readelf not found (binutils, tools/setup)");
        return {};
    }
    QProcess process;
    process.start(readelf, {QStringLiteral("--dyn-syms"), QStringLiteral("--wide"), path});
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        *error = QStringLiteral("readelf failed on %1: %2").arg(path, QString::fromLocal8Bit(process.readAllStandardError()));
        return {};
    }
    // Num: Value Size Type Bind Vis Ndx Name
    QStringList symbols;
    const QStringList lines = QString::fromLocal8Bit(process.readAllStandardOutput()).split('\n');
    for (const QString &line : lines) {
        const QStringList fields = line.simplified().split(' ');
        if (fields.size() < 8 || !fields.at(0).endsWith(':') || fields.at(6) == QLatin1String("UND"))
            continue;
        symbols.append(fields.at(4) + ' ' + fields.at(7));
    }
    return symbols;
}

} // namespace TestLib
