#include "taddonlist.h"

#include "taddondescriptor.h"

#include <igenericeditorplugininterface_orbix.h>
#include <nsutilities.h>
#include <libraryfiles.h>
#include <libraryloadwatch.h>
#include <orbixbundle.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QLoggingCategory>
#include <QStringList>

#include <memory>
#include <string>

namespace {

// Not shown to the user; QT_LOGGING_RULES="orbix.editor.plugins.debug=true" tells why a
// file was passed over.
Q_LOGGING_CATEGORY(lcPlugIns, "orbix.editor.plugins", QtWarningMsg)

const QString kPlugInSuffix = QStringLiteral(".dylib");

bool isPlugInCandidate(const QString &path)
{
    return path.right(kPlugInSuffix.size()).toLower() == kPlugInSuffix;
}

// Why the file, or a library it would bring in with it, cannot be loaded; empty when
// nothing is known against it.
QString unloadableReason(const QString &path)
{
    std::string file;
    std::string reason;
    if (!NS_Platform::FindUnloadableLibrary(QFile::encodeName(path).toStdString(), &file, &reason))
        return QString();
    const QString damaged = QFile::decodeName(QByteArray::fromStdString(file));
    return damaged == path ? QString::fromStdString(reason)
                           : QStringLiteral("%1 is %2").arg(damaged, QString::fromStdString(reason));
}

// What the dynamic loader said, without QLibrary's wrapping around it.
QString loaderReason(const QLibrary &library)
{
    QString reason = library.errorString();
    const QString wrapping = QStringLiteral("Cannot load library %1: ").arg(library.fileName());
    if (reason.startsWith(wrapping))
        reason.remove(0, wrapping.size());
    if (reason.startsWith(QLatin1Char('(')) && reason.endsWith(QLatin1Char(')')))
        reason = reason.mid(1, reason.size() - 2);
    return reason;
}

// The plug-in object of the file, or null; the caller unloads the library when nothing
// comes back.
IGenericEditorPluginInterface_orbix *createAddOn(QLibrary &library)
{
    bool loaded = false;
    {
        // Its initialisers run inside dlopen: a file damaged beyond what its headers show
        // ends the process there, and the user learns which file to replace. The line
        // reads like the category's warnings beside it.
        const NS_Platform::CLibraryLoadWatch watch(std::string(lcPlugIns().categoryName())
                                                   + ": plug-in file crashed while loading, replace it: "
                                                   + QFile::encodeName(library.fileName()).toStdString());
        loaded = library.load();
    }
    if (!loaded) {
        qCWarning(lcPlugIns).noquote() << "plug-in file skipped, it does not load (" + loaderReason(library)
                + QStringLiteral("):") << library.fileName();
        return nullptr;
    }
    const auto factory = reinterpret_cast<OrbixFactoryFunction>(library.resolve(kOrbixFactorySymbol));
    if (!factory) {
        qCDebug(lcPlugIns) << "passed over:" << library.errorString();
        return nullptr;
    }
    // The factory must not throw across the library boundary; one that does is skipped
    // like one that gives nothing, instead of ending the component's creation.
    try {
        IGenericEditorPluginInterface_orbix *addOn = factory();
        if (!addOn)
            qCDebug(lcPlugIns) << "passed over, no object from the factory:" << library.fileName();
        return addOn;
    } catch (...) {
        qCDebug(lcPlugIns) << "passed over, the factory threw:" << library.fileName();
        return nullptr;
    }
}

} // namespace

TAddOnList::~TAddOnList()
{
    for (TAddOnDescriptor *descriptor : std::as_const(m_descriptors))
        delete descriptor;
}

QString TAddOnList::plugInFolder(const QString &resourcesPath)
{
    if (resourcesPath.isEmpty())
        return QString();
    // <bundle>/Contents/Resources: drop Resources, go up from Contents.
    const QString contents = QFileInfo(QDir::cleanPath(resourcesPath)).path();
    const QString bundle = QFileInfo(contents).path();
    return QDir(bundle).absolutePath() + QStringLiteral("/Resources/Plugins/");
}

QString TAddOnList::editorPlugInFolder()
{
    QString identifier = QString::fromLatin1(kOrbixBundleIdentifier);
    return plugInFolder(NS_Utilities::moduleLocation(&identifier));
}

int TAddOnList::loadFolder(const QString &folder)
{
    if (folder.isEmpty())
        return 0;
    QDir dir(folder, QString(), QDir::Name | QDir::IgnoreCase, QDir::AllEntries);
    QStringList files;
    NS_Utilities::enumDirectory(dir, files, true);

    int added = 0;
    for (const QString &path : std::as_const(files)) {
        if (!isPlugInCandidate(path))
            continue;
        if (const QString reason = unloadableReason(path); !reason.isEmpty()) {
            qCWarning(lcPlugIns).noquote() << "plug-in file skipped," << reason + QLatin1Char(':') << path;
            continue;
        }
        auto library = std::make_unique<QLibrary>(path);
        IGenericEditorPluginInterface_orbix *addOn = createAddOn(*library);
        if (!addOn) {
            // Deleting a QLibrary leaves the file loaded.
            library->unload();
            continue;
        }
        std::unique_ptr<TAddOnDescriptor> descriptor;
        try {
            descriptor = std::make_unique<TAddOnDescriptor>(QDir(QFileInfo(path).absolutePath()), library.get(), addOn);
        } catch (...) {
            addOn->Release();
            library->unload();
            throw;
        }
        library.release(); // the descriptor owns it now
        m_descriptors.append(descriptor.get());
        descriptor.release();
        ++added;
    }
    return added;
}
