#pragma once

#include <iconfirmuseraction.h>

#include <QObject>
#include <QStringList>

class CPopup_orbix;
class CSearchablePopup;
class IMemAPI;
struct TParamNameEntry;

// The questions patch popups ask before they apply a new patch: whether to ask at all
// comes from preference 5 (before every change) and 13 (when a patch is replaced or the
// new target is in use); the question names the channel, the old and the new patch and,
// where it applies, who uses the new target already. Yes (0) applies, anything else
// (E_FAIL) keeps the old patch. Without model or preferences every change applies.
//
// Each object is a Qt child of the window that owns its popup.
namespace NSPatchCommon {

// The names of output destinations 100 to 106.
QStringList fixedDestinationNames();
// The input patch's name table ("kPatchInInput/kPatchIn"), resolved by every input patch
// confirmation made with a model.
TParamNameEntry *inputPatchNameTable();

// What the five confirmations share: the model, the preferences and the question.
class CPatchConfirmBase : public QObject, public NS_Utilities::IConfirmUserAction
{
    Q_OBJECT

public:
    IMemAPI *model() const { return m_model; }

protected:
    CPatchConfirmBase(IMemAPI *model, QObject *parent);

    // Whether to ask at all: false without model, preferences or either preference set;
    // else *askAlways is preference 5.
    bool questionsWanted(bool *askAlways) const;
    // The text of value in a value table for the channel index; what it starts as when
    // the model has none.
    QString text(int index, int table, int value, const QString &start = QString()) const;
    // The model's value, 0 without model.
    int value(int module, int parameter, int element) const;
    // Yes/No, No the default and escape button: 0 for Yes, else E_FAIL.
    HRESULT ask(const QString &question) const;

private:
    IMemAPI *const m_model;
};

// The input source of a channel (value table 15), the channel being the popup's bound
// element.
class InPatchIConfirmUserAction : public CPatchConfirmBase
{
    Q_OBJECT

public:
    InPatchIConfirmUserAction(IMemAPI *model, QObject *parent, CPopup_orbix *popup);
    HRESULT confirm(QWidget *sender, int oldValue, int newValue) override;

private:
    CPopup_orbix *const m_popup;
};

// What the four confirmations of searchable popups share: the channel index is the
// popup's value offset; the target's present user is looked up by the new value.
class CTargetPatchConfirm : public CPatchConfirmBase
{
    Q_OBJECT

public:
    // Where a range of new values finds the target's present user: element and parameter
    // are (newValue - first) / perElement and (newValue - first) % perElement, read in the
    // first module, then in the second when the first holds 0.
    struct TargetRow
    {
        int first;
        int last;
        int perElement;
        int firstModule;
        int secondModule;
        int userTable;
    };

    // The present user of the new value's target (0: none) and its table; 0 and -1 for a
    // value outside every row.
    int targetUser(int newValue, int *userTable) const;

protected:
    CTargetPatchConfirm(IMemAPI *model, QObject *parent, CSearchablePopup *popup, const TargetRow *rows,
                        int rowCount);
    int channelIndex() const;

private:
    CSearchablePopup *const m_popup;
    const TargetRow *const m_rows;
    const int m_rowCount;
};

// Output port, direct out and insert-out patches: asked when the channel had a target,
// or when the new target already has a user.
class CReplacingPatchConfirm : public CTargetPatchConfirm
{
    Q_OBJECT

public:
    HRESULT confirm(QWidget *sender, int oldValue, int newValue) override;

protected:
    struct Texts
    {
        int nameTable;
        const char *textA;
        const char *textB;
    };
    CReplacingPatchConfirm(IMemAPI *model, QObject *parent, CSearchablePopup *popup, const TargetRow *rows,
                           int rowCount, const Texts &texts);
    // The destination in the question.
    virtual QString destinationName(int index) const;

private:
    const Texts m_texts;
};

class OutPatchIConfirmUserAction : public CReplacingPatchConfirm
{
    Q_OBJECT

public:
    OutPatchIConfirmUserAction(IMemAPI *model, QObject *parent, CSearchablePopup *popup);

protected:
    // Destinations 100 to 106 by their fixed names, any other by table 23.
    QString destinationName(int index) const override;
};

class DirectOutIConfirmUserAction : public CReplacingPatchConfirm
{
    Q_OBJECT

public:
    DirectOutIConfirmUserAction(IMemAPI *model, QObject *parent, CSearchablePopup *popup);
};

class InsertOutIConfirmUserAction : public CReplacingPatchConfirm
{
    Q_OBJECT

public:
    InsertOutIConfirmUserAction(IMemAPI *model, QObject *parent, CSearchablePopup *popup);
};

// The insert-in point of a channel (value table 151): asked when an insert patch is
// replaced or the new point is in use.
class InsertInIConfirmUserAction : public CTargetPatchConfirm
{
    Q_OBJECT

public:
    InsertInIConfirmUserAction(IMemAPI *model, QObject *parent, CSearchablePopup *popup);
    HRESULT confirm(QWidget *sender, int oldValue, int newValue) override;
};

} // namespace NSPatchCommon
