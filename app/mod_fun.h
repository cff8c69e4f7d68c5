#pragma once

#include <QString>

// Start-up and the launch notifier.
namespace modFun {

// The entry point's work once the application exists: refuses a second instance with a notice,
// otherwise shows the main window and plays the command-line address, if any.
void Main(bool previousInstance, const QString& command);
void NotifyLaunch();

// Starts reading a playlist given as the command, before anything else of the program is made:
// the reading then overlaps the start of the toolkit and of the windows.
void PrefetchPlaylist(const QString& command);

// The command text: the program's arguments joined by one blank, exactly as given.
QString JoinArguments(int argc, const char* const* argv);

} // namespace modFun
