#pragma once

// Answers every message box and file dialog from a script and records what was asked.
// Installed for its lifetime. A prompt with no scripted answer is recorded as
// unexpected and answered as cancelled.
#include <ipromptprovider_orbix.h>

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class ScriptedPromptProvider final : public NS_Utilities::IPromptProvider_orbix
{
public:
    enum Kind { Message, SaveDialog, OpenDialog };

    struct Prompt
    {
        Kind kind = Message;
        QPointer<QWidget> parent;
        MessageIcon icon = Information;
        QString caption;
        QString text;
        QStringList buttons;
        int defaultButton = 0;
        int escapeButton = -1;
        QString start;         // file dialogs
        QString filters;       // file dialogs
        QString filterOffered; // file dialogs: the selected filter coming in
    };

    struct FileAnswer
    {
        QString path;   // empty: cancelled
        QString filter; // the filter the user picked
    };

    ScriptedPromptProvider() { m_previous = NS_Utilities::setPromptProvider(this); }
    ~ScriptedPromptProvider() override { NS_Utilities::setPromptProvider(m_previous); }
    ScriptedPromptProvider(const ScriptedPromptProvider &) = delete;
    ScriptedPromptProvider &operator=(const ScriptedPromptProvider &) = delete;

    QList<int> buttonAnswers;
    QList<FileAnswer> fileAnswers;
    // Runs while a question with buttons is open, before it is answered: what happens
    // meanwhile in the event loop of a real message box.
    std::function<void()> whileAsking;
    QList<Prompt> prompts;
    int unexpected = 0;

    QList<Prompt> messages() const { return ofKind(Message); }
    QList<Prompt> ofKind(Kind kind) const
    {
        QList<Prompt> found;
        for (const Prompt &p : prompts) {
            if (p.kind == kind)
                found.append(p);
        }
        return found;
    }

    int message(QWidget *parent, MessageIcon icon, const QString &caption, const QString &text,
                const QStringList &buttons, int defaultButton, int escapeButton) override
    {
        Prompt p;
        p.kind = Message;
        p.parent = parent;
        p.icon = icon;
        p.caption = caption;
        p.text = text;
        p.buttons = buttons;
        p.defaultButton = defaultButton;
        p.escapeButton = escapeButton;
        prompts.append(p);
        // A plain message needs no script: it is acknowledged.
        if (buttons.size() <= 1)
            return 0;
        if (whileAsking)
            whileAsking();
        if (buttonAnswers.isEmpty()) {
            ++unexpected;
            return escapeButton;
        }
        return buttonAnswers.takeFirst();
    }

    QString saveFileName(QWidget *parent, const QString &caption, const QString &start, const QString &filters,
                         QString *selectedFilter) override
    {
        return fileDialog(SaveDialog, parent, caption, start, filters, selectedFilter);
    }

    QString openFileName(QWidget *parent, const QString &caption, const QString &start, const QString &filters,
                         QString *selectedFilter) override
    {
        return fileDialog(OpenDialog, parent, caption, start, filters, selectedFilter);
    }

private:
    QString fileDialog(Kind kind, QWidget *parent, const QString &caption, const QString &start,
                       const QString &filters, QString *selectedFilter)
    {
        Prompt p;
        p.kind = kind;
        p.parent = parent;
        p.caption = caption;
        p.start = start;
        p.filters = filters;
        p.filterOffered = selectedFilter ? *selectedFilter : QString();
        prompts.append(p);
        if (fileAnswers.isEmpty()) {
            ++unexpected;
            return QString();
        }
        const FileAnswer answer = fileAnswers.takeFirst();
        if (selectedFilter && !answer.path.isEmpty())
            *selectedFilter = answer.filter;
        return answer.path;
    }

    NS_Utilities::IPromptProvider_orbix *m_previous = nullptr;
};
