/*
 * Shows message boxes and file dialogs through a replaceable provider: promptProvider returns the
 * installed one, or the Qt one kept here when none is installed. In the Qt provider both message
 * calls end in ask and both file calls in fileName, and each runs its dialog in a nested event
 * loop within a TNestedEventsScope_orbix. A closable message also follows a CPromptCloser_orbix,
 * whose closed state outranks the button that was pressed.
 */
#include "ipromptprovider_orbix.h"
#include "tmodaldialogobserver_orbix.h"

#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>

#include <atomic>

namespace NS_Utilities {

CPromptCloser_orbix::CPromptCloser_orbix(QObject *parent)
    : QObject(parent)
{ }

CPromptCloser_orbix::~CPromptCloser_orbix() = default;

void CPromptCloser_orbix::close()
{
    // The flag is set before the signal so that a box ended by the signal already finds isClosed
    // true. It also answers a prompt asked after the signal has passed.
    m_closed = true;
    emit closeRequested();
}

IPromptProvider_orbix::~IPromptProvider_orbix() = default;

int IPromptProvider_orbix::closableMessage(CPromptCloser_orbix &closer, QWidget *parent, MessageIcon icon,
                                           const QString &caption, const QString &text, const QStringList &buttons,
                                           int defaultButton, int escapeButton)
{
    // This default serves providers that implement only message: it cannot take down a message
    // already showing, so it checks the closer before and after, and drops the answer if it closed
    // meanwhile.
    if (closer.isClosed())
        return escapeButton;
    const int answer = message(parent, icon, caption, text, buttons, defaultButton, escapeButton);
    return closer.isClosed() ? escapeButton : answer;
}

namespace {

// What a window manager's title bar holds besides the caption: its icon, three buttons and
// margins.
constexpr int kTitleBarRoom = 150;

// QMessageBox sizes itself to its text alone: a short question under a longer caption
// gets a title bar too narrow for it ("Confi... ation"). The box is made at least as wide
// as the caption in a title bar's bold font with the title bar's own room beside it.
void fitCaption(QMessageBox &box, const QString &caption)
{
    // Without a grid layout the box keeps Qt's own size.
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    if (!grid || caption.isEmpty())
        return;
    QFont title = box.font();
    title.setBold(true);
    // A caption 200 pixels wide in bold asks for 350 pixels.
    const int width = QFontMetrics(title).horizontalAdvance(caption) + kTitleBarRoom;
    // The spacer has no height and goes in a new last row across all columns, so it widens the box
    // without moving its contents. The layout takes ownership of it.
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

class QtPromptProvider final : public IPromptProvider_orbix
{
public:
    int message(QWidget *parent, MessageIcon icon, const QString &caption, const QString &text,
                const QStringList &buttons, int defaultButton, int escapeButton) override
    {
        return ask(nullptr, parent, icon, caption, text, buttons, defaultButton, escapeButton);
    }

    int closableMessage(CPromptCloser_orbix &closer, QWidget *parent, MessageIcon icon, const QString &caption,
                        const QString &text, const QStringList &buttons, int defaultButton,
                        int escapeButton) override
    {
        if (closer.isClosed())
            return escapeButton;
        return ask(&closer, parent, icon, caption, text, buttons, defaultButton, escapeButton);
    }

    QString saveFileName(QWidget *parent, const QString &caption, const QString &start, const QString &filters,
                         QString *selectedFilter) override
    {
        // With DontConfirmOverwrite the dialog accepts an existing file without asking, so the
        // question of overwriting is left to the caller.
        return fileName(parent, caption, start, filters, selectedFilter, QFileDialog::AcceptSave,
                        QFileDialog::DontConfirmOverwrite);
    }

    QString openFileName(QWidget *parent, const QString &caption, const QString &start, const QString &filters,
                         QString *selectedFilter) override
    {
        return fileName(parent, caption, start, filters, selectedFilter, QFileDialog::AcceptOpen, {});
    }

private:
    // As QFileDialog's static functions do, with the dialog known to the editor's disposal.
    static QString fileName(QWidget *parent, const QString &caption, const QString &start, const QString &filters,
                            QString *selectedFilter, QFileDialog::AcceptMode mode, QFileDialog::Options options)
    {
        QFileDialog dialog(parent, caption, start, filters);
        dialog.setOptions(options | QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(mode);
        // Saving has to accept a name that does not exist yet; opening must not.
        dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
        // selectedFilter works both ways: it preselects a filter here and receives the chosen one
        // on acceptance. A cancelled dialog leaves it unchanged and returns an empty name.
        if (selectedFilter && !selectedFilter->isEmpty())
            dialog.selectNameFilter(*selectedFilter);
        int answer = QDialog::Rejected;
        {
            const TNestedEventsScope_orbix running(&dialog);
            answer = dialog.exec();
        }
        if (answer != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        if (selectedFilter)
            *selectedFilter = dialog.selectedNameFilter();
        return dialog.selectedFiles().constFirst();
    }

    static int ask(CPromptCloser_orbix *closer, QWidget *parent, MessageIcon icon, const QString &caption,
                   const QString &text, const QStringList &buttons, int defaultButton, int escapeButton)
    {
        // Indexed by the MessageIcon value, so the order here has to match that enumeration.
        static const QMessageBox::Icon icons[] = {QMessageBox::Information, QMessageBox::Warning,
                                                  QMessageBox::Critical, QMessageBox::Question};
        QMessageBox box(icons[icon], caption, text, QMessageBox::NoButton, parent);
        fitCaption(box, caption);
        const QStringList texts = buttons.isEmpty() ? QStringList{QMessageBox::tr("OK")} : buttons;
        QList<QPushButton *> added;
        for (int i = 0; i < texts.size(); ++i) {
            // A lone button without an escape index gets the reject role, so closing the box
            // answers 0. Two buttons with escapeButton -1 both get the accept role; Qt then finds
            // no escape button, and the Esc key does nothing.
            const bool escape = i == escapeButton || (texts.size() == 1 && escapeButton < 0);
            added.append(box.addButton(texts.at(i), escape ? QMessageBox::RejectRole : QMessageBox::AcceptRole));
        }
        // An index outside the list is passed over, leaving the choice of default button to Qt.
        if (defaultButton >= 0 && defaultButton < added.size())
            box.setDefaultButton(added.at(defaultButton));
        if (escapeButton >= 0 && escapeButton < added.size())
            box.setEscapeButton(added.at(escapeButton));
        // The closer ends this box only: the connection goes with the box.
        if (closer)
            QObject::connect(closer, &CPromptCloser_orbix::closeRequested, &box, &QMessageBox::reject);
        {
            const TNestedEventsScope_orbix running(&box);
            box.exec();
        }
        // Checked before the clicked button, so that a close request wins even if a button was
        // pressed just before it.
        if (closer && closer->isClosed())
            return escapeButton;
        // A box that ended without a click has a null clicked button; indexOf then gives -1, and
        // the escape answer is returned.
        const int chosen = int(added.indexOf(static_cast<QPushButton *>(box.clickedButton())));
        return chosen >= 0 ? chosen : escapeButton;
    }
};

QtPromptProvider qtProvider;
std::atomic<IPromptProvider_orbix *> installed{nullptr};

} // namespace

IPromptProvider_orbix &promptProvider()
{
    // Loaded once, so the pointer tested is the pointer used even if another provider is installed
    // in between.
    IPromptProvider_orbix *provider = installed.load();
    return provider ? *provider : qtProvider;
}

IPromptProvider_orbix *setPromptProvider(IPromptProvider_orbix *provider)
{
    // The previous pointer, null if none was installed, lets the caller put it back later. Nothing
    // here deletes a provider, so it must outlive its time as the installed one.
    return installed.exchange(provider);
}

} // namespace NS_Utilities
