#include "taddonlist.h"

#include "taddondescriptor.h"

#include <igenericeditorplugininterface_orbix.h>
#include <nsutilities.h>
#include <orbixbundle.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QLoggingCategory>
#include <QStringList>

#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Not shown to the user; QT_LOGGING_RULES="orbix.editor.plugins.debug=true" tells why a
// file was passed over.
Q_LOGGING_CATEGORY(lcPlugIns, "orbix.editor.plugins", QtWarningMsg)

const QString kPlugInSuffix = QStringLiteral(".dylib");

bool isPlugInCandidate(const QString &path)
{
    return path.right(kPlugInSuffix.size()).toLower() == kPlugInSuffix;
}

// The ELF header of the editor's own library, as the loader mapped it: class, byte order
// and machine of this build.
const ElfW(Ehdr) &ownHeader()
{
    static const ElfW(Ehdr) *const header = [] {
        Dl_info info{};
        dladdr(reinterpret_cast<void *>(&isPlugInCandidate), &info);
        return static_cast<const ElfW(Ehdr) *>(info.dli_fbase);
    }();
    return *header;
}

// Why the file is no shared object the loader can map for this machine; empty when it
// is one. The loader maps the segments as the headers describe them, and touching a
// mapped page past the end of the file raises SIGBUS inside dlopen, which no caller can
// catch: a file cut short must never reach it.
QString unloadableReason(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot be read");
    const quint64 size = quint64(file.size());
    ElfW(Ehdr) header;
    if (file.read(reinterpret_cast<char *>(&header), sizeof header) != qint64(sizeof header))
        return QStringLiteral("cut short inside its header");
    const ElfW(Ehdr) &own = ownHeader();
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0)
        return QStringLiteral("not an ELF file");
    if (header.e_ident[EI_CLASS] != own.e_ident[EI_CLASS] || header.e_ident[EI_DATA] != own.e_ident[EI_DATA]
        || header.e_machine != own.e_machine)
        return QStringLiteral("built for another machine");
    if (header.e_type != ET_DYN)
        return QStringLiteral("not a shared object");
    if (header.e_phentsize != sizeof(ElfW(Phdr)) || header.e_phnum == 0 || header.e_phnum == PN_XNUM)
        return QStringLiteral("program headers of another form");
    const quint64 tableSize = quint64(header.e_phnum) * sizeof(ElfW(Phdr));
    if (header.e_phoff > size || tableSize > size - header.e_phoff)
        return QStringLiteral("cut short inside its program headers");
    std::vector<ElfW(Phdr)> segments(header.e_phnum);
    if (!file.seek(qint64(header.e_phoff))
        || file.read(reinterpret_cast<char *>(segments.data()), qint64(tableSize)) != qint64(tableSize))
        return QStringLiteral("cut short inside its program headers");
    for (const ElfW(Phdr) &segment : segments) {
        if (segment.p_filesz == 0)
            continue;
        if (segment.p_offset > size || segment.p_filesz > size - segment.p_offset)
            return QStringLiteral("cut short inside a segment");
    }
    return QString();
}

// The plug-in object of the file, or null. The library is loaded by the lookup of the
// factory; the caller unloads it when nothing comes back.
IGenericEditorPluginInterface_orbix *createAddOn(QLibrary &library)
{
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
