#pragma once

// Makes a bundle folder of the test's own (<folder>/Contents/Info.plist with the
// identifier, and a library in Contents/Linux) and loads its library, so that the
// platform finds the bundle by identifier. The library stays loaded until
// library.unload(). Needs orbix_test_bundlelib built (add_dependencies).
#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QString>

// executable: the file the Info.plist names as the bundle's executable (none when empty).
inline bool makeLoadedBundle(const QString &folder, const QString &identifier, QLibrary &library,
                             const QString &executable = QString())
{
    const QString linuxDir = folder + QStringLiteral("/Contents/Linux");
    if (!QDir().mkpath(linuxDir))
        return false;
    QFile plist(folder + QStringLiteral("/Contents/Info.plist"));
    if (!plist.open(QIODevice::WriteOnly))
        return false;
    const QString executableKey = executable.isEmpty() ? QString()
                                                       : QStringLiteral("\t<key>CFBundleExecutable</key>\n"
                                                                        "\t<string>%1</string>\n")
                                                             .arg(executable.toHtmlEscaped());
    plist.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                               "\t<key>CFBundleIdentifier</key>\n\t<string>%1</string>\n%2</dict>\n</plist>\n")
                    .arg(identifier.toHtmlEscaped(), executableKey)
                    .toUtf8());
    plist.close();
    const QString lib = linuxDir + QStringLiteral("/libbundle.so");
    if (!QFile::exists(lib) && !QFile::copy(QStringLiteral(ORBIX_TEST_BUNDLE_LIB), lib))
        return false;
    library.setFileName(lib);
    return library.load();
}
