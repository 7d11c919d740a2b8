#include "idocumentopener_orbix.h"
#include "nsutilities.h"
#include "ipromptprovider_orbix.h"

#include <QFileInfo>
#include <QString>

namespace NS_Utilities {

bool LaunchHelpSystem(const QString &path, QWidget *)
{
    if (path.isEmpty() || !QFileInfo(path).isAbsolute()) {
        promptProvider().message(nullptr, IPromptProvider_orbix::Critical, QStringLiteral("Jaguar"),
                                 QStringLiteral("Due to some technical difficulties, your help file can not "
                                                "be opened at this time."));
        return true;
    }
    if (!QFileInfo(path).isFile())
        return false;
    return documentOpener().openDocument(path);
}

void ShowHelpDocumentation(const QString &caption, QWidget *parent, const QString &fileName, QString *bundleId)
{
    // Only a plain file name: a requested name never leads out of the bundle's folder.
    const QString plainName = QFileInfo(fileName).fileName();
    const QString resources = moduleLocation(bundleId);
    // The documents lie in Contents, beside Resources.
    const QString path = resources.isEmpty() || plainName.isEmpty()
                             ? plainName
                             : QFileInfo(resources).path() + QLatin1Char('/') + plainName;
    const bool opened = !resources.isEmpty() && !plainName.isEmpty() && LaunchHelpSystem(path, parent);
    if (opened)
        return;
    // A document that is there but that no program took (no PDF viewer installed) is
    // not mended by installing the editor again: the user is told where it is.
    const QString text = !path.isEmpty() && QFileInfo(path).isFile()
                             ? QStringLiteral("No program could open the help document \"%1\".\n\nThe file is there: "
                                              "open it with a PDF viewer.\n")
                             : QStringLiteral("Failed to load \"%1\" help document.\n\nPlease try "
                                              "re-installing the package.\n");
    promptProvider().message(nullptr, IPromptProvider_orbix::Warning, caption,
                             text.arg(path.isEmpty() ? fileName : path));
}

} // namespace NS_Utilities
