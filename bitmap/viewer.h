#pragma once
#include <string>

namespace molvex {

// Reads a bitmap's headers and palette, enters graphics through the mode menu and
// draws the picture from the bottom up. Returns false (nothing drawn, still in
// text mode) when the file was refused with a message.
bool ShowBitmap(const std::string& name);

// Reads one waiting key between rows; Escape sets abortRequested.
void PollAbortKey();

// Shows a refusal on the console and waits for a key.
void ShowRefusal(const std::string& message);

}  // namespace molvex
