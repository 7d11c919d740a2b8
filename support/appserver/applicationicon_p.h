#pragma once

#include <QIcon>

// The icon of the application the server creates: a dark console face with three
// faders, drawn at each size it is shown in, so that every window and message box
// carries it.
QIcon orbixApplicationIcon();
