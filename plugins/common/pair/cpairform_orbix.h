#pragma once

#include <QDialog>

namespace NS_Utilities {
class CPromptCloser_orbix;
}

class QGridLayout;
class QGroupBox;
class QPushButton;
class QVBoxLayout;

// The dialog that makes two neighbours a pair (two input channels, two GEQ units): copy
// the left one's settings to the right one, the right one's to the left one, or reset
// both; or cancel. The forms that use it state their names and texts in a Design; the
// layout, size and slots are the same for all of them.
//
// The button texts "%1 -> %2" and "%2 -> %1" are templates that setPairNames fills with
// the names of the left (%1) and right (%2) neighbour before the dialog is shown.
class CPairForm_orbix : public QDialog
{
    Q_OBJECT

public:
    enum Choice { NoChoice = 0, LeftToRight = 1, RightToLeft = 2, ResetBoth = 3 };

    struct Design
    {
        const char *objectName; // when the form is made without a name
        const char *layoutName; // the top grid layout
        const char *context; // translation context of the texts
        const char *caption;
        const char *groupTitle;
        bool tabOrder; // cancel, left to right, right to left, reset both; else creation order
    };

    // A modal dialog with a title and a system menu, whatever else the flags ask.
    CPairForm_orbix(const Design &design, QWidget *parent = nullptr, const char *name = nullptr,
                    Qt::WindowFlags flags = {});
    ~CPairForm_orbix() override;

    // The way the user chose, NoChoice until a button accepted the dialog.
    int choice() const { return m_choice; }

    // Fills the button templates with the names (again from the templates each time).
    void setPairNames(const QString &left, const QString &right);

    // Asks the question whether to break a pair (or link) with Yes and No, No being the
    // default and the answer of Escape. True for Yes. A closer, when given, may end the
    // question as No.
    static bool confirmBreak(QWidget *parent, const QString &caption, const QString &question,
                             NS_Utilities::CPromptCloser_orbix *closer = nullptr);

public slots:
    virtual void setLeft2Right();
    virtual void setRight2Left();
    virtual void setResetBoth();
    virtual void languageChange();

public:
    QGridLayout *topLayout = nullptr;
    QGroupBox *groupBox1 = nullptr;
    QVBoxLayout *groupBoxLayout = nullptr;
    QGridLayout *buttonGrid = nullptr;
    QPushButton *left2right_button = nullptr;
    QPushButton *right2left_button = nullptr;
    QPushButton *resetBoth_button = nullptr;
    QPushButton *cancel_button = nullptr;

protected:
    int m_choice = NoChoice;

private:
    void choose(Choice choice);
    QString translated(const char *source) const;

    const Design m_design;
};
