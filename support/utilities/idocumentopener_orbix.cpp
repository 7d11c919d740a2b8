#include "idocumentopener_orbix.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QUrl>

#include <atomic>
#include <utility>

namespace NS_Utilities {

IDocumentOpener_orbix::~IDocumentOpener_orbix() = default;

namespace {

// The desktop's opener hands a document on and ends, or ends with an error when nothing
// takes it, which may take seconds on a busy machine; without a desktop session it runs
// the viewer itself and lasts as long as the viewer. It runs in the background of a
// shell that reports its result, so that ending the shell when the application quits
// leaves the opener and its viewer running.
constexpr auto kRunOpener = "\"$1\" \"$2\" & wait $!";

// One document handed to the opener: answers when the opener ends and then goes.
class COpenerRun final : public QObject
{
public:
    COpenerRun(const QString &opener, const QString &path, IDocumentOpener_orbix::Answer answer)
        : QObject(QCoreApplication::instance())
        , m_answer(std::move(answer))
    {
        // What the opener says when it finds no viewer is for the user's message box,
        // not for the terminal.
        m_process.setProgram(QStringLiteral("/bin/sh"));
        m_process.setArguments(
            {QStringLiteral("-c"), QString::fromLatin1(kRunOpener), QStringLiteral("sh"), opener, path});
        m_process.setStandardInputFile(QProcess::nullDevice());
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setStandardErrorFile(QProcess::nullDevice());
        connect(&m_process, &QProcess::finished, this,
                [this](int code, QProcess::ExitStatus status) { finish(status == QProcess::NormalExit && code == 0); });
        connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                finish(false);
        });
        m_process.start();
    }

    ~COpenerRun() override
    {
        // The application quits first: nobody is left to tell. Only the shell ends.
        m_process.disconnect(this);
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

private:
    void finish(bool opened)
    {
        if (!m_answer)
            return;
        const IDocumentOpener_orbix::Answer answer = std::exchange(m_answer, nullptr);
        deleteLater();
        answer(opened);
    }

    QProcess m_process;
    IDocumentOpener_orbix::Answer m_answer;
};

class DesktopOpener final : public IDocumentOpener_orbix
{
public:
    void openDocument(const QString &path, Answer answer) override
    {
        const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
        if (opener.isEmpty() || !QCoreApplication::instance()) {
            answer(QDesktopServices::openUrl(QUrl::fromLocalFile(path)));
            return;
        }
        new COpenerRun(opener, path, std::move(answer));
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
