#pragma once

#include <caddonbase_orbix.h>

// The scene plug-in: one window, offered through four entries, one per page.
class SceneAddOn final : public CAddOnBase_orbix
{
public:
    SceneAddOn();

protected:
    HRESULT showPage(QWidget *window, int pageId) override;
};
