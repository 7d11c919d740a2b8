/*
 * Leaves layout to the patch form base and adds just the page's own title.
 */
#pragma once

#include <clibrarypatchform.h>

// The OUTPUT PATCH page's form.
class O_Patch : public CLibraryPatchForm
{
    Q_OBJECT

public:
    explicit O_Patch(QWidget *parent = nullptr, const char *name = nullptr, Qt::WindowFlags flags = {});

protected:
    virtual void languageChange();
};
