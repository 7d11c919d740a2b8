#pragma once

#include "utilities_global.h"

#include <QObject>
#include <QString>
#include <QStringList>

class QWidget;

namespace NS_Utilities {

// Ends one question from outside, as if its escape button was chosen: a change that makes
// the question moot. The asker makes one for the question and lets it die when the
// question returns, so nothing connected to it reaches a later question.
class ORBIX_UTILITIES_EXPORT CPromptCloser_orbix : public QObject
{
    Q_OBJECT

public:
    explicit CPromptCloser_orbix(QObject *parent = nullptr);
    ~CPromptCloser_orbix() override;

    bool isClosed() const { return m_closed; }

public slots:
    // GUI thread. Also before the question opens: it then opens not at all.
    void close();

signals:
    void closeRequested();

private:
    bool m_closed = false;
};

// Every message box and file dialog of the system goes through the installed provider:
// Qt's own (non-native) dialogs unless another one is installed, as tests do.
class ORBIX_UTILITIES_EXPORT IPromptProvider_orbix
{
public:
    enum MessageIcon { Information, Warning, Critical, Question };

    virtual ~IPromptProvider_orbix();

    // A modal message box with the given button texts (none: one "OK"). Returns the
    // index of the button chosen; a box closed without one gives escapeButton (-1 when
    // it has none).
    virtual int message(QWidget *parent, MessageIcon icon, const QString &caption, const QString &text,
                        const QStringList &buttons = QStringList(), int defaultButton = 0,
                        int escapeButton = -1) = 0;
    // The same question, closed by closer. A provider that shows a box of its own closes
    // it; this one asks message() and answers escapeButton once closer was closed.
    virtual int closableMessage(CPromptCloser_orbix &closer, QWidget *parent, MessageIcon icon,
                                const QString &caption, const QString &text, const QStringList &buttons,
                                int defaultButton, int escapeButton);

    // File dialogs: the chosen path, empty when cancelled. *selectedFilter comes in as
    // the filter to select first and goes out as the one the user chose. The save
    // dialog asks nothing about existing files: its caller does.
    virtual QString saveFileName(QWidget *parent, const QString &caption, const QString &start,
                                 const QString &filters, QString *selectedFilter) = 0;
    virtual QString openFileName(QWidget *parent, const QString &caption, const QString &start,
                                 const QString &filters, QString *selectedFilter) = 0;
};

// The provider in use (GUI thread).
ORBIX_UTILITIES_EXPORT IPromptProvider_orbix &promptProvider();

// Installs a provider (not owned) and returns the one before; null puts Qt's back.
ORBIX_UTILITIES_EXPORT IPromptProvider_orbix *setPromptProvider(IPromptProvider_orbix *provider);

} // namespace NS_Utilities
