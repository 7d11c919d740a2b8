#pragma once

#include "tboundwidget_orbix.h"
#include "widgets_global.h"

#include <QPointer>
#include <QWidget>

class CInPlaceEntry;

// A value shown as text, changed by dragging up or down, the wheel and the arrow keys
// (one shown unit; with Shift one raw step), Page Up and Down (a tenth of the range),
// Home and End, or, when editable, by typing: a double click, Return or a typed digit
// opens the entry, Return or leaving it applies, Escape cancels. Typed numbers are in
// shown units and are clamped to the range.
//
// Shown value = raw value / range divisor, printed with the format label (a printf
// format of one floating conversion; by default as many decimals as the divisor has
// zeros) and followed by the value label; a text of the value table instead when one is
// used; the match label while there is no value to show (before the first report, or a
// value outside the range).
//
// Every change the user makes writes the undo record, then the value, then emits
// valueChanged(int). A drag is one undo step however far it goes.
class ORBIX_WIDGETS_EXPORT CTextSlider_orbix : public QWidget, public TBoundWidget_orbix
{
    Q_OBJECT
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(int minValue READ minValue WRITE setMinValue)
    Q_PROPERTY(int maxValue READ maxValue WRITE setMaxValue)
    Q_PROPERTY(int value READ value WRITE setValue)
    Q_PROPERTY(int rangeDiv READ rangeDiv WRITE setRangeDiv)

public:
    explicit CTextSlider_orbix(QWidget *parent = nullptr, const char *name = nullptr,
                               Qt::WindowFlags flags = Qt::WindowFlags());
    ~CTextSlider_orbix() override;

    void setNamedAddress(const QString &address) override;

    void setMinValue(int value);
    int minValue() const { return m_min; }
    void setMaxValue(int value);
    int maxValue() const { return m_max; }
    // Shown = raw / divisor; 0 and negative divisors count as 1.
    void setRangeDiv(int divisor);
    int rangeDiv() const { return m_divisor; }
    // The value, clamped to the range: written as the user's change would be (without an
    // undo record) when bound, else only shown.
    virtual void setValue(int value);
    int value() const { return m_value; }
    bool hasValue() const { return m_hasValue; }

    // A value table of the console model for the texts; -1: none.
    void setTableId(int table);
    int tableId() const { return m_tableId; }
    void setUseTableId(bool use);
    void setEditable(bool editable);
    bool isEditable() const { return m_editable; }
    // printf formats of one floating conversion ("%0.1f"); anything else is refused and
    // the default kept.
    void setFormatLabel(const QString &format);
    void setEditFormat(const QString &format);
    void setMatchLabel(const QString &label);
    void setValueLabel(const QString &label);

    // What the slider shows now.
    QString displayText() const;
    bool isEditing() const;

    QSize sizeHint() const override;

signals:
    void valueChanged(int value);
    // The text shown, whenever it changes.
    void textualValueChange(const QString &text);

protected:
    void showValue(const TParameterKey &key, int value) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    int clamped(int value) const;
    // Repaints and announces a changed text.
    void changed();
    QString formatted(const QString &format, int raw) const;
    QString defaultFormat() const;
    // A change by the user: written (with an undo record unless one was made for this
    // gesture already), shown, announced.
    void userChange(int value, bool recordUndo);
    void stepBy(int steps);
    void showRaw(int value, bool notify);
    void openEditor(const QString &text, bool typedCharacter);
    // False when the text holds no number.
    bool applyTyped(const QString &text);

    int m_min = 0;
    int m_max = 100;
    int m_divisor = 1;
    int m_value = 0;
    bool m_hasValue = false;
    int m_tableId = -1;
    bool m_useTable = false;
    bool m_editable = false;
    QString m_format;
    QString m_editFormat;
    QString m_matchLabel;
    QString m_valueLabel;

    // The drag under way: where it started, and whether it has made its undo record.
    bool m_dragging = false;
    bool m_dragRecorded = false;
    int m_dragStartY = 0;
    int m_dragStartValue = 0;

    CInPlaceEntry *m_entry;
    QString m_announced;
};
