#pragma once
// The main menu, the effect dialogs, the file prompts and the video-mode menu.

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
void StartGraphics();
int SelectVideoMode();

} // namespace molvex
