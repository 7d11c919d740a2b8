/*
 * A modal dialog that asks how two paired channels take over each other's settings. The
 * constructor builds the fixed layout, fills in the texts and then freezes the size. Each of the
 * three action buttons goes through choose(), which records the choice and accepts, while Cancel
 * rejects and leaves NoChoice. languageChange() writes the bare "%1" and "%2" templates, so
 * setPairNames() has to be called after it, and again after each later call. confirmBreak() is a
 * separate yes/no question that uses nothing of the form.
 */
#include "cpairform_orbix.h"

#include "nsformcommon.h"

#include <ipromptprovider_orbix.h>

#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

constexpr QSize kDesignSize{287, 137};

} // namespace

CPairForm_orbix::CPairForm_orbix(const Design &design, QWidget *parent, const char *name, Qt::WindowFlags flags)
    : QDialog(parent,
              flags | Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                  | Qt::WindowCloseButtonHint)
    , m_design(design)
{
    setObjectName(QString::fromLatin1(name ? name : design.objectName));
    setModal(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    NSFormCommon::setFontFamily(this, "Tarnhold Dot Font 3");

    topLayout = new QGridLayout(this);
    topLayout->setObjectName(QString::fromLatin1(design.layoutName));
    topLayout->setContentsMargins(11, 11, 11, 11);
    topLayout->setSpacing(6);

    groupBox1 = new QGroupBox(this);
    groupBox1->setObjectName(QStringLiteral("groupBox1"));
    groupBox1->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    groupBoxLayout = new QVBoxLayout(groupBox1);
    groupBoxLayout->setContentsMargins(11, 11, 11, 11);
    groupBoxLayout->setSpacing(6);
    buttonGrid = new QGridLayout();
    buttonGrid->setAlignment(Qt::AlignTop);
    buttonGrid->setSpacing(6);
    groupBoxLayout->addLayout(buttonGrid);

    left2right_button = new QPushButton(groupBox1);
    left2right_button->setObjectName(QStringLiteral("left2right_button"));
    left2right_button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    buttonGrid->addWidget(left2right_button, 0, 0);

    right2left_button = new QPushButton(groupBox1);
    right2left_button->setObjectName(QStringLiteral("right2left_button"));
    buttonGrid->addWidget(right2left_button, 1, 0);

    resetBoth_button = new QPushButton(groupBox1);
    resetBoth_button->setObjectName(QStringLiteral("resetBoth_button"));
    buttonGrid->addWidget(resetBoth_button, 2, 0);

    // Spans rows 1 and 2 of the middle column and takes the spare width, which pushes Cancel to
    // the right edge beside Reset Both.
    buttonGrid->addItem(new QSpacerItem(71, 19, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 1, 2, 1);

    cancel_button = new QPushButton(groupBox1);
    cancel_button->setObjectName(QStringLiteral("cancel_button"));
    cancel_button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    buttonGrid->addWidget(cancel_button, 2, 2);

    topLayout->addWidget(groupBox1, 0, 0);

    // The texts must be set before the resize, because minimumSizeHint() depends on them.
    languageChange();
    // expandedTo() takes the larger value in each direction: a hint of 300 x 120 would give 300 x
    // 137.
    resize(kDesignSize.expandedTo(minimumSizeHint()));

    connect(left2right_button, &QPushButton::clicked, this, &CPairForm_orbix::setLeft2Right);
    connect(right2left_button, &QPushButton::clicked, this, &CPairForm_orbix::setRight2Left);
    connect(resetBoth_button, &QPushButton::clicked, this, &CPairForm_orbix::setResetBoth);
    connect(cancel_button, &QPushButton::clicked, this, &QDialog::reject);

    // Without these calls the focus follows creation order, with Cancel last; with them Cancel
    // comes first and the other three follow.
    if (design.tabOrder) {
        setTabOrder(cancel_button, left2right_button);
        setTabOrder(left2right_button, right2left_button);
        setTabOrder(right2left_button, resetBoth_button);
    }

    m_choice = NoChoice;
    // From here on the size no longer follows the contents, so long pair names set later do not
    // widen the dialog.
    setFixedSize(size());
}

CPairForm_orbix::~CPairForm_orbix() = default;

void CPairForm_orbix::setPairNames(const QString &left, const QString &right)
{
    // A button reads "&" as its shortcut mark: a name shows its own as it is.
    const auto shown = [](QString name) {
        return name.replace(QLatin1Char('&'), QLatin1String("&&"));
    };
    // One pass over each template: a name holding "%2" stays as it is.
    left2right_button->setText(translated("%1 -> %2").arg(shown(left), shown(right)));
    // The arguments keep the order left, right; the template does the swapping. With L and R this
    // button reads "R -> L".
    right2left_button->setText(translated("%2 -> %1").arg(shown(left), shown(right)));
}

// The context comes from the design, so the same source text can be translated differently for
// each design; without a translation the source text itself comes back.
QString CPairForm_orbix::translated(const char *source) const
{
    return QCoreApplication::translate(m_design.context, source);
}

bool CPairForm_orbix::confirmBreak(QWidget *parent, const QString &caption, const QString &question,
                                   NS_Utilities::CPromptCloser_orbix *closer)
{
    NS_Utilities::IPromptProvider_orbix &prompts = NS_Utilities::promptProvider();
    const QStringList buttons{QCoreApplication::translate("CPairForm_orbix", "&Yes"),
                              QCoreApplication::translate("CPairForm_orbix", "&No")};
    const auto icon = NS_Utilities::IPromptProvider_orbix::Question;
    // With a closer the question goes through closableMessage, which is handed that closer;
    // otherwise a plain message is used.
    const int answer = closer ? prompts.closableMessage(*closer, parent, icon, caption, question, buttons, 1, 1)
                              : prompts.message(parent, icon, caption, question, buttons, 1, 1);
    // Yes is entry 0 of the button list; every other answer counts as a refusal, so the pair is
    // broken only on an explicit Yes.
    return answer == 0;
}

void CPairForm_orbix::setLeft2Right()
{
    choose(LeftToRight);
}

void CPairForm_orbix::setRight2Left()
{
    choose(RightToLeft);
}

void CPairForm_orbix::setResetBoth()
{
    choose(ResetBoth);
}

void CPairForm_orbix::choose(Choice choice)
{
    // Set before accept(), which emits accepted() and finished(): a slot connected to them already
    // finds the choice.
    m_choice = choice;
    accept();
}

void CPairForm_orbix::languageChange()
{
    setWindowTitle(translated(m_design.caption));
    groupBox1->setTitle(translated(m_design.groupTitle));
    // The placeholders stay visible on the two direction buttons until setPairNames() replaces
    // them.
    left2right_button->setText(translated("%1 -> %2"));
    right2left_button->setText(translated("%2 -> %1"));
    resetBoth_button->setText(translated("Reset Both"));
    cancel_button->setText(translated("Cancel"));
}
