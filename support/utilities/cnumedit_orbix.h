#pragma once

#include "utilities_global.h"

#include <QObject>

class QLineEdit;
class QWidget;

namespace NS_Utilities {

// Turns any widget into an in-place numeric entry: a borderless line edit laid over the
// widget shows its value; Return accepts the typed number, leaving the field aborts.
// Numbers are read and written in the C locale. The line edit belongs to the edited
// widget and is found again by its object name, so it is shared by every entry on it.
class ORBIX_UTILITIES_EXPORT CNumEdit_orbix : public QObject
{
    Q_OBJECT

public:
    // The object name of the line edit laid over the edited widget.
    static const char *const kEditBoxName;

    explicit CNumEdit_orbix(QWidget *edited, const char *name = nullptr);

    // The line edit over the edited widget, made (hidden) on first use; null without one.
    QLineEdit *editBox();

    // Starts editing: shows the number in text (up to its first letter, so that a unit
    // falls away) written with format, selected and focused. A text holding a euro sign is
    // shown as it is. A format other than one floating conversion is replaced by "%g".
    // Returns the box, or null when there is no edited widget.
    QLineEdit *doEdit(const QString &text, const char *format);

public Q_SLOTS:
    // Ends editing: hides the box and reports its number (0 when it holds none) with
    // inputAborted; the focus goes back to the edited widget unless its window is
    // minimised.
    void abortInput();
    // Ends editing: numberProposed, then the box is hidden, then inputAccepted, both with
    // the box's number. Nothing without a box.
    void acceptInput();

Q_SIGNALS:
    void numberProposed(double value);
    void inputAborted(double discardedVal);
    void inputAccepted(double val);

protected:
    // Leaving the shown box aborts; focus that moves because the box was hidden, or to a
    // popup menu, does not.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *editedWidget() const;
    QLineEdit *existingBox() const;
};

} // namespace NS_Utilities
