// The standard streams as each system needs them (streams_posix.cpp, streams_windows.cpp).
#pragma once

// Called first thing in every program entry. Windows opens the standard streams in text mode,
// which would write each "\n" of a protocol line as "\r\n" and stop reading a file at a Ctrl-Z:
// they are switched to binary there, so that every system writes the same bytes. POSIX streams
// have no text mode.
void prepare_standard_streams();

// Sends standard output to the system's null device until restore_standard_output(saved) is
// called with what this returned (-1 when it could not be done: then nothing changed).
int silence_standard_output();
void restore_standard_output(int saved);
