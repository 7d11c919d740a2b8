#pragma once

#include "tboundwidget_orbix.h"
#include "widgets_global.h"

#include <QColor>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QSize>
#include <QWidget>

class QMenu;
class CPopup_orbix;
namespace NS_Utilities {
class IConfirmUserAction;
}

// The name under which the windows' slots take a popup ("...(int,CPopup*)").
using CPopup = CPopup_orbix;

// A choice among the entries of one of the console model's value tables, shown as the
// chosen entry's text with a drop mark. A click, Space, Return, Enter or Alt+Down opens
// the list (long lists in the groups setGroupOverride gives, as submenus); Up and Down
// pick the neighbouring entry directly.
//
// A pick runs: the confirmation object (a refusal leaves display and model as they
// were), then, for a popup with an address, the undo record and the write, then
// rawSelectionChanged(value, popup). A popup without address writes nothing: its window
// writes the value from that signal. setRawSelection shows a value without any of that.
class ORBIX_WIDGETS_EXPORT CPopup_orbix : public QWidget, public TBoundWidget_orbix
{
    Q_OBJECT
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)

public:
    explicit CPopup_orbix(QWidget *parent = nullptr, const char *name = nullptr);
    ~CPopup_orbix() override;

    void setNamedAddress(const QString &address) override;

    // The value table whose texts are the entries (entry n is raw value n); -1: none.
    void setTableId(int table);
    int tableId() const { return m_tableId; }
    // The area the entry's text takes; the rest of the width holds the drop mark.
    void setLabelSize(const QSize &size);
    QSize labelSize() const { return m_labelSize; }
    // Leaves the entries first to last (both included) out of the list.
    void removeMenuRange(int first, int last);
    // Sizes of consecutive groups of the remaining entries, joined by ";".
    void setGroupOverride(const QString &sizes);
    void setButtonTextColor(const QColor &colour);
    QColor buttonTextColor() const { return m_textColour; }
    // Asked before a pick applies; not owned. Null: no question.
    void setUserConfirmAction(NS_Utilities::IConfirmUserAction *confirm);
    NS_Utilities::IConfirmUserAction *userConfirmAction() const { return m_confirm; }

    // Shows the value; writes nothing and emits nothing.
    void setRawSelection(int value);
    int currentRawSelection() const { return m_raw; }

    // The entries offered, in order, as (raw value, text); empty without a table.
    QList<QPair<int, QString>> entries() const;
    // The text shown for a raw value: the table's, else the number.
    QString entryText(int value) const;
    // The list while it is open, else null.
    QMenu *openMenu() const;
    // Opens the list below the popup.
    void showMenu();

    QSize sizeHint() const override;

signals:
    void rawSelectionChanged(int value, CPopup *popup);

protected:
    void showValue(const TParameterKey &key, int value) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool isRemoved(int value) const;
    // The user picked value from the list or by key.
    void userPick(int value);

    int m_tableId = -1;
    QSize m_labelSize;
    QList<QPair<int, int>> m_removed;
    QList<int> m_groups;
    QColor m_textColour;
    NS_Utilities::IConfirmUserAction *m_confirm = nullptr;
    int m_raw = 0;
    QPointer<QMenu> m_menu;
};
