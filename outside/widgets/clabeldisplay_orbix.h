#pragma once

#include "tboundwidget_orbix.h"
#include "widgets_global.h"

#include <QFrame>
#include <QPixmap>

#include <memory>

class CInPlaceEntry;

// A value shown as text: what its control sends to setText, a number printed with the
// display format ("%.2f"), or, bound to a parameter, the parameter's value in that
// format. Editable, a double click, F2, Return or a typed digit opens an entry; Return
// applies, Escape cancels. An applied text passes the edit text preprocessor (which may
// rewrite text and format), is read as a number and emitted as valueChanged(double) (a
// bound label writes it too); a text that is no number emits nothing.
//
// The optional picture (property "nSubImages") is the background: sub-image 0 normally,
// 1 while disabled.
class ORBIX_WIDGETS_EXPORT CLabelDisplay_orbix : public QFrame, public TBoundWidget_orbix
{
    Q_OBJECT
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(int nSubImages READ nSubImages WRITE setnSubImages)
    Q_PROPERTY(QString text READ text WRITE setText)

public:
    // Rewrites the typed text (and the format it is read with) before the label reads
    // it. The label owns it.
    class ORBIX_WIDGETS_EXPORT CEditTextPreprocessor
    {
    public:
        virtual ~CEditTextPreprocessor();
        virtual void preprocess(QString &text, QString &format) = 0;
    };

    explicit CLabelDisplay_orbix(QWidget *parent = nullptr, const char *name = nullptr);
    ~CLabelDisplay_orbix() override;

    void setNamedAddress(const QString &address) override;

    // A printf format of one floating conversion; anything else is refused (old kept).
    void setDisplayFormat(const QString &format);
    void setValueFormat(const QString &format) { setDisplayFormat(format); }
    void setNumberFormat(const QString &format) { setDisplayFormat(format); }
    QString displayFormat() const { return m_format; }
    void setAlignment(Qt::Alignment alignment);
    Qt::Alignment alignment() const { return m_alignment; }
    void setEditable(bool editable);
    bool isEditable() const { return m_editable; }
    // Taken over; null removes it.
    void setEditTextPreprocessor(CEditTextPreprocessor *preprocessor);

    void setCombinedImage(const QPixmap &pixmap);
    int nSubImages() const { return m_subImages; }
    void setnSubImages(int count);

    QString text() const { return m_text; }
    bool isEditing() const;

    QSize sizeHint() const override;

public slots:
    // Shows text as it is, or a number in the display format.
    void setText(const QString &text);
    // The text up to its last digit: "2.5 kHz" shows "2.5"; a text without digits whole.
    void setTextNoUnit(const QString &text);
    // Between the two another control's texts take the label (a send level shown in the
    // pan label while the send is dragged); the end puts back the label's own text.
    void altDisplayBegin();
    void altDisplayEnd();

signals:
    void valueChanged(double value);

protected:
    void showValue(const TParameterKey &key, int value) override;
    void paintEvent(QPaintEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString formatted(double value) const;
    void openEntry(const QString &text, bool typedCharacter);
    // False when the text holds no number.
    bool applyTyped(QString text);

    QString m_text;
    QString m_format;
    bool m_altDisplay = false;
    QString m_ownText;
    Qt::Alignment m_alignment = Qt::AlignCenter;
    bool m_editable = false;
    std::unique_ptr<CEditTextPreprocessor> m_preprocessor;
    QPixmap m_image;
    int m_subImages = 1;
    CInPlaceEntry *m_entry;
};
