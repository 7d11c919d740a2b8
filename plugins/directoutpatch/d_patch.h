#pragma once

#include <clibrarypatchform.h>

// The DIRECT OUT PATCH page's form.
class D_Patch : public CLibraryPatchForm
{
    Q_OBJECT

public:
    explicit D_Patch(QWidget *parent = nullptr, const char *name = nullptr, Qt::WindowFlags flags = {});

protected:
    virtual void languageChange();
};
