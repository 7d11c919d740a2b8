/*
 * An edit starts in doEdit, which obtains the box from editBox, fills it and shows it. It ends
 * either through Return, in acceptInput, or through a loss of focus that eventFilter passes to
 * abortInput. Both read the number before hiding the box, and the hidden state is what tells
 * eventFilter that a focus loss is no abort. The box is looked up by its object name rather than
 * held in a member, so that name must not change.
 */
#include "cnumedit_orbix.h"

#include "nsutilities.h"

#include <QDoubleValidator>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPointer>

namespace NS_Utilities {

namespace {

// Characters the user may type; a value written by doEdit may be longer and is never cut.
constexpr int kTypedLength = 6;
constexpr QChar kEuroSign(0x20AC);

// The C locale, with no group separators accepted, for reading and validating.
QLocale numberLocale()
{
    QLocale c = QLocale::c();
    // Without the rejection "1,234" would be read as 1234; with it the text does not parse, and
    // numberIn gives 0.
    c.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    return c;
}

double numberIn(const QString &text)
{
    bool ok = false;
    const double value = numberLocale().toDouble(text.trimmed(), &ok);
    return ok ? value : 0.0;
}

QString upToFirstLetter(const QString &text)
{
    // "12.5 mm" gives "12.5 ", whose blank numberIn trims. The e of an exponent counts as a letter
    // too, so "1e5" gives "1".
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isLetter())
            return text.left(i);
    }
    return text;
}

} // namespace

const char *const CNumEdit_orbix::kEditBoxName = "private.velmora/fw/dynamic_edit_control";

CNumEdit_orbix::CNumEdit_orbix(QWidget *edited, const char *name)
    : QObject(edited)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
}

QWidget *CNumEdit_orbix::editedWidget() const
{
    return qobject_cast<QWidget *>(parent());
}

QLineEdit *CNumEdit_orbix::existingBox() const
{
    QWidget *edited = editedWidget();
    return edited ? edited->findChild<QLineEdit *>(QLatin1String(kEditBoxName)) : nullptr;
}

QLineEdit *CNumEdit_orbix::editBox()
{
    QWidget *edited = editedWidget();
    if (!edited)
        return nullptr;
    // Looking first keeps repeated calls from adding a second box, connection or event filter.
    if (QLineEdit *box = existingBox())
        return box;

    auto *box = new QLineEdit(edited);
    box->setObjectName(QLatin1String(kEditBoxName));
    connect(box, &QLineEdit::returnPressed, this, &CNumEdit_orbix::acceptInput);
    box->installEventFilter(this);
    QPalette palette = box->palette();
    const QColor foreground = edited->palette().color(edited->foregroundRole());
    const QColor background = edited->palette().color(edited->backgroundRole());
    palette.setColor(QPalette::Text, foreground);
    palette.setColor(QPalette::WindowText, foreground);
    palette.setColor(QPalette::Base, background);
    palette.setColor(QPalette::Window, background);
    box->setPalette(palette);
    box->setFrame(false);
    box->setMaxLength(kTypedLength);
    box->setGeometry(0, 0, edited->width(), edited->height());
    box->setFocusPolicy(Qt::ClickFocus);
    box->setAlignment(Qt::AlignCenter);
    // QLineEdit emits returnPressed only for input its validator finds acceptable, so Return on a
    // lone "-" does not reach acceptInput.
    auto *validator = new QDoubleValidator(-999999.9, 999999.9, 5, this);
    validator->setLocale(numberLocale());
    box->setValidator(validator);
    // A child that is not hidden explicitly would appear together with its parent when that is
    // first shown.
    box->hide();
    return box;
}

QLineEdit *CNumEdit_orbix::doEdit(const QString &text, const char *format)
{
    QLineEdit *box = editBox();
    if (!box)
        return nullptr;
    QString shown = upToFirstLetter(text);
    if (!shown.contains(kEuroSign)) {
        // A conversion such as %s would make asprintf misread the double, so the caller's format
        // is used only after isFloatFormat has passed it.
        const QString callerFormat = format ? QString::fromLatin1(format) : QString();
        // QString::asprintf writes numbers in the C locale.
        const QByteArray use = isFloatFormat(callerFormat) ? callerFormat.toLatin1() : QByteArrayLiteral("%g");
        // With "%.1f", "12.50 mm" is cut to "12.50 ", read as 12.5 and shown as "12.5".
        shown = QString::asprintf(use.constData(), numberIn(shown));
    }
    // The limit is set before the text because QLineEdit cuts a longer text to it: "-1234.56"
    // raises it to 8, and a later "12.5" brings it back to 6.
    box->setMaxLength(std::max<int>(kTypedLength, shown.size()));
    box->setText(shown);
    box->selectAll();
    box->show();
    box->setFocus(Qt::OtherFocusReason);
    return box;
}

void CNumEdit_orbix::acceptInput()
{
    QPointer<QLineEdit> box = existingBox();
    if (!box)
        return;
    const double value = numberIn(box->text());
    // A slot on numberProposed may delete this object or the box, so both are checked again before
    // use. The value was read beforehand, so both signals carry the same number.
    QPointer<CNumEdit_orbix> self(this);
    Q_EMIT numberProposed(value);
    if (!self)
        return;
    // Hidden first, so that the focus it loses is not taken for the user leaving.
    if (box)
        box->hide();
    Q_EMIT inputAccepted(value);
}

void CNumEdit_orbix::abortInput()
{
    double value = 0.0;
    if (QLineEdit *box = existingBox()) {
        value = numberIn(box->text());
        box->hide();
    }
    QWidget *edited = editedWidget();
    // The minimised state belongs to a window, not to the edited widget inside it, hence the walk
    // up through the parents.
    for (QWidget *w = edited; w; w = w->parentWidget()) {
        if (w->isMinimized()) {
            Q_EMIT inputAborted(value);
            return;
        }
    }
    if (edited)
        edited->setFocus(Qt::OtherFocusReason);
    Q_EMIT inputAborted(value);
}

bool CNumEdit_orbix::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut) {
        auto *box = qobject_cast<QLineEdit *>(watched);
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        if (box && !box->isHidden() && reason != Qt::PopupFocusReason)
            abortInput();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace NS_Utilities
