#pragma once

#include "cpatchpage.h"

class COnOffButton_orbix;
class QFrame;

// The form of the output and direct out patch pages: a setup group with the Library
// button over the patch site.
class CLibraryPatchForm : public CPatchPage
{
    Q_OBJECT

public:
    QFrame *setupGroup = nullptr;
    COnOffButton_orbix *libraryButton = nullptr;
    QFrame *patchSite = nullptr;

protected:
    // formClass names the form (and its object, unless name is given); its layout is
    // "<formClass>Layout".
    CLibraryPatchForm(QWidget *parent, const char *name, const char *formClass, Qt::WindowFlags flags);
    // The caption, the button's text; then the form takes its size.
    void finishForm(const QString &caption);
};
