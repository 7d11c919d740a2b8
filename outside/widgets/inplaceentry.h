#pragma once

#include <QLineEdit>
#include <QPointer>

#include <functional>

class QKeyEvent;
class QRect;
class QWidget;

// The typed entry of a control that shows a value as text (slider, value label): a
// borderless line edit laid over the control. Return or Enter applies, Escape cancels;
// leaving the entry applies or cancels as the control chooses. The control hears the
// end through done(text, apply) and keeps the focus.
class CInPlaceEntry : public QObject
{
public:
    CInPlaceEntry(QWidget *control, bool leavingApplies, std::function<void(const QString &, bool)> done);

    bool isOpen() const { return m_editor; }
    QLineEdit *editor() const { return m_editor; }
    // Opens the entry over area with text, in the control's font made small enough for
    // widest; a text longer than one character is selected for replacing.
    void open(const QString &text, const QString &widest, const QRect &area, Qt::Alignment alignment);
    void close(bool apply);

    // A key that opens the entry with its own character: a digit, a sign or a mark.
    static bool opensWith(const QKeyEvent *event);
    // A typed number: C locale first, then the user's; finite numbers only.
    static bool readNumber(const QString &text, double *value);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *const m_control;
    const bool m_leavingApplies;
    const std::function<void(const QString &, bool)> m_done;
    QPointer<QLineEdit> m_editor;
};
