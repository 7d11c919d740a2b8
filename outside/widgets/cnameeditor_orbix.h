#pragma once

#include "widgets_global.h"

#include <QLineEdit>

// A short-name editor: at most four 8-bit (Latin-1) characters. Return or leaving the
// editor commits the name: nameCommitted(name) reaches its name observer, which writes
// it to the console; Escape puts back the name the editor showed before. For observers
// connected by hand: returnPressed() (Qt's), acceptEdit() when the editor is left with a
// changed name, abortEdit() on Escape. A read-only editor (setReadOnly) takes no edit.
class ORBIX_WIDGETS_EXPORT CNameEditor_orbix : public QLineEdit
{
    Q_OBJECT

public:
    static constexpr int kMaxNameLength = 4;

    explicit CNameEditor_orbix(QWidget *parent = nullptr, const char *name = nullptr);

    // The text colour and the fill behind it.
    void setColours(const QColor &text, const QColor &background);

signals:
    // A name the user committed that differs from the one shown before.
    void nameCommitted(const QString &name);
    void acceptEdit();
    void abortEdit();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void commit();

    // The name as shown when editing began.
    QString m_shown;
};
