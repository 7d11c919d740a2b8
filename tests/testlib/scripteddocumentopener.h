#pragma once

// Records the documents the system asks to open, instead of starting a viewer.
#include <idocumentopener_orbix.h>

#include <QString>
#include <QStringList>

class ScriptedDocumentOpener final : public NS_Utilities::IDocumentOpener_orbix
{
public:
    ScriptedDocumentOpener() { m_previous = NS_Utilities::setDocumentOpener(this); }
    ~ScriptedDocumentOpener() override { NS_Utilities::setDocumentOpener(m_previous); }
    ScriptedDocumentOpener(const ScriptedDocumentOpener &) = delete;
    ScriptedDocumentOpener &operator=(const ScriptedDocumentOpener &) = delete;

    bool accept = true; // what the viewer answers
    QStringList opened;

    void openDocument(const QString &path, Answer answer) override
    {
        opened.append(path);
        answer(accept);
    }

private:
    NS_Utilities::IDocumentOpener_orbix *m_previous = nullptr;
};
