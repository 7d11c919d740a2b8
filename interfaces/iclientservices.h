#pragma once

// The editor's services for the plug-ins: workspace, finding, opening, re-parenting and
// closing editor windows, menus, help documents, layout streams, objects by class id.
// Plug-ins keep the pointer that initialise gives them; it is not counted.
class IClientServices
{
protected:
    ~IClientServices() = default;
};
