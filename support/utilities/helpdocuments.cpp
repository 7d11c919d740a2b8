#include "idocumentopener_orbix.h"
#include "nsutilities.h"
#include "ipromptprovider_orbix.h"

#include <QFileInfo>
#include <QString>

#include <memory>

namespace NS_Utilities {

namespace {

// The caption of a refusal that LaunchHelpSystem tells itself.
const QString kLaunchCaption = QStringLiteral("ORBIX");

void warnNotOpened(const QString &caption, const QString &path, const QString &requested)
{
    // A document that is there but that no program took (no PDF viewer installed) is
    // not mended by installing the editor again: the user is told where it is.
    const QString text = !path.isEmpty() && QFileInfo(path).isFile()
        ? QStringLiteral("No program could open the help document \"%1\".\n\nThe file is there: "
                         "open it with a PDF viewer.\n")
        : QStringLiteral("Failed to load \"%1\" help document.\n\nPlease try "
                         "re-installing the package.\n");
    promptProvider().message(nullptr, IPromptProvider_orbix::Warning, caption,
                             text.arg(path.isEmpty() ? requested : path));
}

// Hands an existing document to the viewer. False when the viewer refused it at once,
// before this returned; a refusal that comes later is told with caption.
bool openInViewer(const QString &path, const QString &caption)
{
    struct Asked
    {
        bool returned = false;
        bool refusedAtOnce = false;
    };
    const auto asked = std::make_shared<Asked>();
    documentOpener().openDocument(path, [asked, path, caption](bool opened) {
        if (opened)
            return;
        if (!asked->returned)
            asked->refusedAtOnce = true;
        else
            warnNotOpened(caption, path, path);
    });
    asked->returned = true;
    return !asked->refusedAtOnce;
}

bool launch(const QString &path, const QString &caption)
{
    if (path.isEmpty() || !QFileInfo(path).isAbsolute()) {
        promptProvider().message(nullptr, IPromptProvider_orbix::Critical, QStringLiteral("Jaguar"),
                                 QStringLiteral("Due to some technical difficulties, your help file can not "
                                                "be opened at this time."));
        return true;
    }
    if (!QFileInfo(path).isFile())
        return false;
    return openInViewer(path, caption);
}

} // namespace

bool LaunchHelpSystem(const QString &path, QWidget *)
{
    return launch(path, kLaunchCaption);
}

void ShowHelpDocumentation(const QString &caption, QWidget *, const QString &fileName, QString *bundleId)
{
    // Only a plain file name: a requested name never leads out of the bundle's folder.
    const QString plainName = QFileInfo(fileName).fileName();
    const QString resources = moduleLocation(bundleId);
    // The documents lie in Contents, beside Resources.
    const QString path = resources.isEmpty() || plainName.isEmpty()
                             ? plainName
                             : QFileInfo(resources).path() + QLatin1Char('/') + plainName;
    const bool opened = !resources.isEmpty() && !plainName.isEmpty() && launch(path, caption);
    if (!opened)
        warnNotOpened(caption, path, fileName);
}

} // namespace NS_Utilities
