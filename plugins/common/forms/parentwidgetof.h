#pragma once

class IClientServices;
class QWidget;

// The parent of a plug-in's modal dialogs: the window that holds the editor's workspace.
// Null without services or before the workspace exists.
QWidget *parentWidgetOf(IClientServices *services);
