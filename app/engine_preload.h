#pragma once

class QObject;

// Loads the media engine on a worker thread at the first thing the user does with any window
// (a press, a key, a wheel turn, a drag coming in): every way to a channel starts there, and
// the load is done before the channel list or the menu has been used. Loading before that
// would take the dynamic loader and the processor from the window being made, and keep 35 MB
// resident in a program that may sit idle in the tray all evening. A player that needs the
// engine sooner (an address on the command line, a call from the desktop) starts the load itself.
void PreloadEngineOnFirstInput(QObject& application);
