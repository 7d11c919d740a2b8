#pragma once

#include <clabeldisplay_orbix.h>
#include <conoffbutton_orbix.h>
#include <iconfirmuseraction.h>

#include <QObject>
#include <QPointer>

class CSearchablePopup;
class IMemAPI;

// Asks "Change Patch?" before the insert popup moves the window's GEQ unit to another
// insert point, as preferences 5 (every change) and 13 (a change from one insert point
// to another, or to one another unit holds) say. A change of the window's unit while it
// asks refuses the change. A child of the GEQ window.
class GEQPatchIConfirmUserAction : public QObject, public NS_Utilities::IConfirmUserAction
{
public:
    GEQPatchIConfirmUserAction(IMemAPI *memAPI, QObject *parent, CSearchablePopup *searchablePopup);

    HRESULT confirm(QWidget *sender, int oldValue, int newValue) override;

    // The insert point's name with "IN " before its fifth character.
    static QString insertedName(QString name);

private:
    IMemAPI *m_memAPI;
    QPointer<CSearchablePopup> m_searchablePopup;
};

// Asks "Change to GEQ?" or "Change to PEQ?" before a unit changes its EQ type; the type
// the unit has already asks nothing.
class EQTypeChangeConfirm : public COnOffButton_orbix::COnOffConfirm
{
public:
    EQTypeChangeConfirm(QWidget *dialogParent, bool toPeq);

    bool confirm(COnOffButton_orbix *button) override;

private:
    QPointer<QWidget> m_dialogParent;
    bool m_toPeq;
};

// A frequency typed with "kHz" becomes a whole number of hertz.
class EqFreqEditTextPreprocessor : public CLabelDisplay_orbix::CEditTextPreprocessor
{
public:
    void preprocess(QString &text, QString &format) override;
};
