#include "idocumentopener_orbix.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QUrl>

#include <atomic>

namespace NS_Utilities {

IDocumentOpener_orbix::~IDocumentOpener_orbix() = default;

namespace {

// The desktop's opener hands a document on and ends, or ends with an error when nothing
// takes it; without a desktop session it runs the viewer itself and lasts as long as the
// viewer. So it runs in the background of a shell that waits about a second for its
// result: still running then, the viewer has the document, and it is left running.
constexpr auto kWaitForOpener
    = "\"$1\" \"$2\" & opener=$!; n=0; "
      "while kill -0 $opener 2>/dev/null; do n=$((n + 1)); [ $n -le 10 ] || exit 0; sleep 0.1; done; "
      "wait $opener";
// Beyond the shell's own second.
constexpr int kOpenerTimeoutMs = 5000;

class DesktopOpener final : public IDocumentOpener_orbix
{
public:
    bool openDocument(const QString &path) override
    {
        const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
        if (opener.isEmpty())
            return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
        // What the opener says when it finds no viewer is for the user's message box,
        // not for the terminal.
        QProcess process;
        process.setProgram(QStringLiteral("/bin/sh"));
        process.setArguments(
            {QStringLiteral("-c"), QString::fromLatin1(kWaitForOpener), QStringLiteral("sh"), opener, path});
        process.setStandardInputFile(QProcess::nullDevice());
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        process.start();
        if (!process.waitForFinished(kOpenerTimeoutMs)) {
            // Slow, not refused: the opener in the background goes on without its shell.
            process.kill();
            process.waitForFinished();
            return true;
        }
        return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }
};

DesktopOpener desktopOpener;
std::atomic<IDocumentOpener_orbix *> installed{nullptr};

} // namespace

IDocumentOpener_orbix &documentOpener()
{
    IDocumentOpener_orbix *opener = installed.load();
    return opener ? *opener : desktopOpener;
}

IDocumentOpener_orbix *setDocumentOpener(IDocumentOpener_orbix *opener)
{
    return installed.exchange(opener);
}

} // namespace NS_Utilities
