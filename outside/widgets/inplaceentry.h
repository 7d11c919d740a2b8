#pragma once

#include <QLineEdit>
#include <QPointer>

#include <functional>

class QKeyEvent;
class QRect;
class QWidget;

// The typed entry of a control that shows a value as text (slider, value label): a
// borderless line edit laid over the control. Return or Enter applies, Escape cancels;
// leaving the entry applies or cancels as the control chooses. The control keeps the
// focus and is given the typed text through apply, which answers false when it cannot
// read it: the user is then told that the value stays as it was.
class CInPlaceEntry : public QObject
{
public:
    CInPlaceEntry(QWidget *control, bool leavingApplies, std::function<bool(const QString &)> apply);

    // What the entry opens with: the control's value, or the first character typed.
    enum Start { Value, TypedCharacter };

    bool isOpen() const { return m_editor; }
    QLineEdit *editor() const { return m_editor; }
    // Opens the entry over area with text, in the control's font made small enough for
    // widest. A value is selected, so that typing replaces it; after a typed character
    // the cursor stands at the end.
    void open(const QString &text, Start start, const QString &widest, const QRect &area, Qt::Alignment alignment);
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
    const std::function<bool(const QString &)> m_apply;
    QPointer<QLineEdit> m_editor;
};
