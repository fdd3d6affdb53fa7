#pragma once
// The main menu, the effect dialogs, the file prompts and the video-mode menu.

#include <cstdint>
#include <string>

namespace molvex {

void InitProgram();
void MainMenu();
void ShowTitle();
void WriteHighlighted(const std::string& text);
void ShowNoOutputNotice();

// Effect dialogs.
void EditZScale();
void EditRepeatScale();
void EditSymmetry();
void EditHideType();

// File prompts.
char SelectFileKind();
void ListFiles(const std::string& pattern);
void PromptInputName();
void PromptPatternName();
void PromptOutputName();
void PromptColorMapName();

// Graphics start through the mode menu.
// The mode the menu proposes for a picture: the last size test it passes wins, so a
// picture that fits 640x350 gets mode 5 although 640x400 is tested before it.
int16_t DefaultModeFor(int32_t width, int32_t height);
void StartGraphics();
int SelectVideoMode();

}  // namespace molvex
