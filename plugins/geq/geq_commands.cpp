// The GEQ form's commands: the flat questions and the undo records of flat and limit.
#include "geq.h"

#include "geq_parts.h"

#include <conoffbutton_orbix.h>
#include <csimplenotifier.h>
#include <cvaluecontrol_orbix.h>
#include <imemapi.h>
#include <ipromptprovider_orbix.h>
#include <nsutilities.h>
#include <statedisplaywidget_orbix.h>

#include <QDataStream>
#include <QIODevice>
#include <QPointer>

using namespace GEQParts;

namespace {

constexpr int kPeqModule = 116;
constexpr int kPeqFlatParameter = 0;

} // namespace

// The flat commands.

bool GEQ::askYesNo(QWidget *parent, const QString &caption, const QString &text, void (GEQ::*closer)())
{
    // The closing lives exactly as long as this question: a unit change that comes
    // later reaches nothing, least of all a dialog opened after it.
    NS_Utilities::CPromptCloser_orbix question;
    connect(this, closer, &question, &NS_Utilities::CPromptCloser_orbix::close);
    const QPointer<GEQ> self(this);
    const int answer = NS_Utilities::promptProvider().closableMessage(
        question, parent, NS_Utilities::IPromptProvider_orbix::Question, caption, text, {tr("&Yes"), tr("&No")}, 1, 1);
    return self && answer == 0 && !question.isClosed();
}


void GEQ::doEQFlatDialog()
{
    const QPointer<GEQ> self(this);
    const bool yes = askYesNo(qobject_cast<QWidget *>(parent()), tr("Confirmation"), tr("Reset GEQ Gains?"));
    if (!self)
        return;
    if (yes) {
        undoGEQFlat();
        if (flatNotifier)
            flatNotifier->setValue(1);
    }
    eqflat->setOn(false);
}

void GEQ::doPEQFlatDialog()
{
    const QPointer<GEQ> self(this);
    const bool yes = askYesNo(qobject_cast<QWidget *>(parent()), tr("Confirmation"), tr("Reset PEQ Gains?"));
    if (!self)
        return;
    IMemAPI *model = getMemAPI();
    if (yes && model && unitSelector)
        model->setValue(kPeqModule, kPeqFlatParameter, currentUnit(), 1, IMemAPI::editToken(0), 1);
    peqflat->setOn(false);
}

std::unique_ptr<QIODevice> GEQ::gainRecord(bool withLimitType) const
{
    IMemAPI *model = getMemAPI();
    std::unique_ptr<QIODevice> record(model ? model->createUndoRecord() : nullptr);
    if (!record)
        return nullptr;
    if (!record->isOpen())
        record->open(QIODevice::WriteOnly);
    {
        QDataStream stream(record.get());
        // b_24 stands for the limit type, as all four limit buttons are bound to it.
        if (withLimitType)
            b_24->writeUndo(stream);
        for (QObject *child : fader_scale_bgnd->children()) {
            if (auto *fader = qobject_cast<CFader_orbix *>(child))
                fader->writeUndo(stream);
        }
    }
    record->close();
    return record;
}

void GEQ::undoGEQFlat()
{
    if (std::unique_ptr<QIODevice> record = gainRecord(false))
        getMemAPI()->pushUndoRecord(record.release());
}

void GEQ::undoGEQLimit()
{
    m_limitRecord = gainRecord(true);
    m_limitAtPress = limitTypeNotifier ? limitTypeNotifier->readValue() : 0;
}

void GEQ::finishLimitChange()
{
    std::unique_ptr<QIODevice> record = std::move(m_limitRecord);
    IMemAPI *model = getMemAPI();
    if (record && model && limitTypeNotifier && limitTypeNotifier->readValue() != m_limitAtPress)
        model->pushUndoRecord(record.release());
}
