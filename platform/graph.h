#pragma once
// The graphics kernel: modes, drawing state and the drawing calls, in the manner
// of the DOS graphics library the program was written against. Drawing while no
// graphics mode is on ends the program ("BGI Error: Graphics not initialized").

#include <string_view>

#include "platform/surface.h"

namespace molvex {

// The seven 256-colour modes.
struct VideoModeSize {
    int width, height;
};
constexpr VideoModeSize kVideoModes[7] = {{320, 200},  {640, 400}, {640, 480},  {800, 600},
                                          {1024, 768}, {640, 350}, {1280, 1024}};

constexpr int kHardwareMcga = 2;
constexpr int kHardwareVga = 9;
constexpr int kHardwareUnknown = -2;  // reported when no window shows the surface

using DetectFunction = int (*)();

void RegisterBGIdriver();
int InstallUserDriver(std::string_view name, DetectFunction detect);
// Calls the installed detect function (which picks the mode), enters that mode and
// resets the drawing state. driver 0 means detect.
void InitGraph(int& driver, int& mode, std::string_view path);
int DetectGraph();
void CloseGraph();
bool GraphicsActive();

int GetMaxX();
int GetMaxY();
void PutPixel(int x, int y, int colour);
int GetPixel(int x, int y);
// A whole row at once, as PutPixel/GetPixel would do for x = 0..count-1 (the rows of
// the viewer and the hide run are drawn and read back this way). GetPixelRow leaves
// the entries of pixels off the screen as they were.
void PutPixelRow(int y, const uint8_t* indices, int count);
void GetPixelRow(int y, uint8_t* indices, int count);
void SetColor(int colour);
int GetColor();
void SetFillStyle(int pattern, int colour);
void SetLineStyle(int style, unsigned pattern, int thickness);
void SetTextStyle(int font, int direction, int size);
void SetTextJustify(int horizontal, int vertical);
int TextHeight(std::string_view text);
int TextWidth(std::string_view text);
void OutTextXY(int x, int y, std::string_view text);
void Bar(int x1, int y1, int x2, int y2);
void Rectangle(int x1, int y1, int x2, int y2);
void Circle(int x, int y, int radius);
void FillEllipse(int x, int y, int rx, int ry);
void PieSlice(int x, int y, int startAngle, int endAngle, int radius);
void SetRGBPalette(int index, int red, int green, int blue);
// The 6-bit colour the display shows at index (black outside 0..255).
Rgb6 GetRGBPalette(int index);
void ClearDevice();

// The screen of the current (or last) graphics mode, for tests and screenshots.
Framebuffer& ScreenBuffer();
// Presents the screen if a frame is due (about 60 a second); cheap to call often.
void PumpGraphics();
// Leaves graphics mode (if on) and forgets the drawing state, for a fresh run.
void ResetGraphics();

}  // namespace molvex
