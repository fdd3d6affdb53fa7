/*
 * Keeps one screen of palette indices in memory, draws on it in the manner of a DOS graphics
 * kernel, and shows it through the platform's surface. InitGraph must succeed first: it sizes the
 * framebuffer, resets the drawing state, opens the surface and loads the palette. The calls share
 * the global kernel. Drawing changes the framebuffer and reports a rough pixel count to NoteDrawn,
 * which presents the picture once enough pixels and enough time have gone by. When drawing pauses,
 * PumpGraphics has to be called for the last changes to appear.
 */
#include "platform/graph.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>

#include "platform/console.h"
#include "platform/program_end.h"
#include "platform/services.h"

namespace molvex {

namespace {

constexpr int kUserDriverNumber = 10;  // the number the first user driver gets
constexpr int kSolidFill = 1;
constexpr int kEmptyFill = 0;
constexpr int kThickWidth = 3;
constexpr int kLargestTextSize = 19;
constexpr uint64_t kFrameMilliseconds = 16;
// Drawing consults the clock only after this many pixels, so that a run of PutPixel
// calls costs a counter and a compare each.
constexpr int64_t kPixelsPerClockCheck = 4096;

struct DrawingState {
    int colour = 255;
    int fillPattern = kSolidFill;
    int fillColour = 255;
    int thickness = 1;
    int textSize = 1;
    int horizontalJustify = 0;  // 0 left, 1 centre, 2 right
    int verticalJustify = 2;    // 0 bottom, 1 centre, 2 top
};

// CloseGraph clears only the active flag, so the pixels, the palette and the detect function
// outlast it; ResetGraphics puts everything back to its initial value.
struct GraphicsKernel {
    Framebuffer screen;
    bool active = false;
    DetectFunction detect = nullptr;
    DrawingState state;
    bool dirty = false;
    uint64_t lastPresent = 0;
    int64_t pixelsSinceCheck = 0;
};

GraphicsKernel kernel;

uint64_t Now() {
    Clock* clock = Platform().clock;
    // Without a clock the time stays 0, so no frame falls due and only InitGraph's direct call to
    // PresentNow shows the screen.
    return clock ? clock->Milliseconds() : 0;
}

void PresentNow() {
    if (SurfacePresenter* surface = Platform().surface) surface->Present(kernel.screen);
    kernel.dirty = false;
    kernel.lastPresent = Now();
}

void PresentIfDue() {
    // Reset even when no frame is due, so the clock is next read after another 4096 pixels and not
    // on every following call.
    kernel.pixelsSinceCheck = 0;
    if (!kernel.dirty) return;
    if (Now() - kernel.lastPresent >= kFrameMilliseconds) PresentNow();
}

// The count only decides when to look at the clock, so estimates are enough. Single pixels reach
// the limit after 4096 calls, rows of 640 after seven (4480).
void NoteDrawn(int64_t pixels) {
    kernel.dirty = true;
    kernel.pixelsSinceCheck += pixels;
    if (kernel.pixelsSinceCheck >= kPixelsPerClockCheck) PresentIfDue();
}

void RequireGraphics() {
    if (!kernel.active) GraphicsNotInitialized();
}

SurfaceView Screen() {
    return SurfaceView::Of(kernel.screen);
}

ColorIndex Current() {
    return ColorIndex(kernel.state.colour);
}

ColorIndex FillColour() {
    // The empty pattern paints with index 0 whatever fill colour is set; other pattern numbers all
    // fill solidly with that colour.
    return ColorIndex(kernel.state.fillPattern == kEmptyFill ? 0 : kernel.state.fillColour);
}

// The vertical radius that makes a circle round on a 4:3 picture: pixels of the
// 640x480, 800x600 and 1024x768 modes are square, the others are not.
int AspectRadius(int radius) {
    const int64_t width = kernel.screen.Width(), height = kernel.screen.Height();
    // This is radius * 4 * height / (3 * width), with a half added for rounding. In 320x200 a
    // radius of 60 gives (96000 + 960) / 1920 = 50; in 640x480 the radius stays as it is.
    return static_cast<int>((8 * radius * height + 3 * width) / (6 * width));
}

Rgb6 DefaultColour(int index) {
    // The sixteen text-mode colours, as a card starts them.
    constexpr Rgb6 kStandard[16] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                                    {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                                    {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
    if (index < 16) return kStandard[index];
    if (index < 32) {
        // Spreads 16 steps over 0 to 63, rounding down: index 16 gives 0, 17 gives 4 and 31 gives
        // 63.
        const auto grey = static_cast<uint8_t>((index - 16) * 63 / 15);
        return {grey, grey, grey};
    }
    if (index < 248) {
        // A 6x6x6 colour cube.
        const int cube = index - 32;
        auto level = [](int step) { return static_cast<uint8_t>(step * 63 / 5); };
        // The offset is read as three base-6 digits for red, green and blue. Index 100 has offset
        // 68, digits 1, 5 and 2, and so the levels 12, 63 and 25.
        return {level(cube / 36), level(cube / 6 % 6), level(cube % 6)};
    }
    // Indices 248 to 255 start black; 255 is also the colour that drawing and filling start with.
    return {0, 0, 0};
}

void SetDefaultPalette() {
    SurfacePresenter* surface = Platform().surface;
    for (int index = 0; index < 256; ++index) {
        const Rgb6 colour = DefaultColour(index);
        kernel.screen.Palette()[static_cast<size_t>(index)] = colour;
        if (surface) surface->SetPaletteEntry(index, colour);
    }
}

}  // namespace

void RegisterBGIdriver() {}

int InstallUserDriver(std::string_view, DetectFunction detect) {
    kernel.detect = detect;
    return kUserDriverNumber;
}

void InitGraph(int& driver, int& mode, std::string_view) {
    // The mode is chosen in text mode, as on entry from a text screen.
    CloseGraph();
    // The detect function is asked only when the driver is 0; otherwise the caller's mode is taken
    // as it is.
    const int chosen = (driver == 0 && kernel.detect) ? kernel.detect() : mode;
    // A refused mode leaves the caller's driver and mode unchanged. The previous screen is already
    // closed by now, so the message goes to the text console with graphics inactive.
    if (chosen < 0 || chosen >= static_cast<int>(std::size(kVideoModes))) {
        WriteLn("Mode not supported on this card.");
        kernel.active = false;
        return;
    }
    driver = kernel.detect ? kUserDriverNumber : driver;
    mode = chosen;
    const VideoModeSize size = kVideoModes[chosen];
    kernel.screen.Resize(size.width, size.height);
    kernel.state = DrawingState{};
    kernel.active = true;
    // The surface is opened before the palette is set, because SetDefaultPalette sends each entry
    // to it as well.
    if (SurfacePresenter* surface = Platform().surface) surface->Open(size.width, size.height);
    SetDefaultPalette();
    PresentNow();
}

int DetectGraph() {
    const SurfacePresenter* surface = Platform().surface;
    return surface && surface->HasWindow() ? kHardwareVga : kHardwareUnknown;
}

void CloseGraph() {
    // Makes repeated calls harmless; InitGraph and ResetGraphics call this without checking first.
    if (!kernel.active) return;
    kernel.active = false;
    if (SurfacePresenter* surface = Platform().surface) surface->Close();
}

bool GraphicsActive() {
    return kernel.active;
}

int GetMaxX() {
    RequireGraphics();
    return kernel.screen.Width() - 1;
}

int GetMaxY() {
    RequireGraphics();
    return kernel.screen.Height() - 1;
}

void PutPixel(int x, int y, int colour) {
    RequireGraphics();
    // The hot path of every row the program builds: a bounds test and a store.
    Framebuffer& screen = kernel.screen;
    // As unsigned numbers negative coordinates become very large (-1 becomes 4294967295), so one
    // comparison covers both edges.
    if (static_cast<unsigned>(x) < static_cast<unsigned>(screen.Width()) &&
        static_cast<unsigned>(y) < static_cast<unsigned>(screen.Height())) {
        screen.Pixels()[static_cast<size_t>(y) * screen.Width() + x] = static_cast<uint8_t>(colour);
    }
    NoteDrawn(1);
}

void PutPixelRow(int y, const uint8_t* indices, int count) {
    RequireGraphics();
    if (count <= 0) return;
    const SurfaceView view = Screen();
    if (y >= view.clip.top && y <= view.clip.bottom) {
        // The clip edges are inclusive, as is the last index, count - 1. Columns beyond the right
        // edge are dropped.
        const int last = std::min(count - 1, view.clip.right);
        for (int x = std::max(0, view.clip.left); x <= last; ++x) {
            view.pixels[static_cast<size_t>(y) * view.pitch + x] = indices[x];
        }
    }
    NoteDrawn(count);
}

void GetPixelRow(int y, uint8_t* indices, int count) {
    RequireGraphics();
    const SurfaceView view = Screen();
    // A row outside the screen leaves the caller's array untouched, as do columns beyond the right
    // edge, so the array should be filled beforehand if those values matter.
    if (y < view.clip.top || y > view.clip.bottom) return;
    const int last = std::min(count - 1, view.clip.right);
    for (int x = std::max(0, view.clip.left); x <= last; ++x) {
        indices[x] = view.pixels[static_cast<size_t>(y) * view.pitch + x];
    }
}

int GetPixel(int x, int y) {
    RequireGraphics();
    if (!Screen().Contains(x, y)) return 0;
    return kernel.screen.At(x, y);
}

void SetColor(int colour) {
    RequireGraphics();
    // Keeps the low 8 bits, so 256 becomes 0 and -1 becomes 255.
    kernel.state.colour = colour & 0xFF;
}

int GetColor() {
    RequireGraphics();
    return kernel.state.colour;
}

void SetFillStyle(int pattern, int colour) {
    RequireGraphics();
    kernel.state.fillPattern = pattern;
    kernel.state.fillColour = colour & 0xFF;
}

void SetLineStyle(int, unsigned, int thickness) {
    RequireGraphics();
    // Lines are solid; the kernel knows the normal and the thick width only.
    kernel.state.thickness = thickness >= kThickWidth ? kThickWidth : 1;
}

void SetTextStyle(int, int, int size) {
    RequireGraphics();
    kernel.state.textSize = std::clamp(size, 1, kLargestTextSize);
}

void SetTextJustify(int horizontal, int vertical) {
    RequireGraphics();
    kernel.state.horizontalJustify = horizontal;
    kernel.state.verticalJustify = vertical;
}

int TextHeight(std::string_view) {
    RequireGraphics();
    return 8 * kernel.state.textSize;
}

int TextWidth(std::string_view text) {
    RequireGraphics();
    return 8 * kernel.state.textSize * static_cast<int>(text.size());
}

void OutTextXY(int x, int y, std::string_view text) {
    RequireGraphics();
    const int width = TextWidth(text), height = TextHeight(text);
    switch (kernel.state.horizontalJustify) {
        case 1:
            x -= width / 2;
            break;
        case 2:
            // The last pixel column of the text falls on x: two characters at size 1 are 16 wide,
            // so x = 100 makes them start at 85.
            x -= width - 1;
            break;
        default:
            break;
    }
    switch (kernel.state.verticalJustify) {
        case 0:
            y -= height - 1;
            break;
        case 1:
            y -= height / 2;
            break;
        default:
            break;
    }
    DrawText8x8(Screen(), x, y, text, kernel.state.textSize, Current());
    NoteDrawn(int64_t{width} * height / 2);
}

void Bar(int x1, int y1, int x2, int y2) {
    RequireGraphics();
    FillRect(Screen(), x1, y1, x2, y2, FillColour());
    // Both corners belong to the bar and may come in either order: 0 to 9 by 0 to 4 counts 10 * 5
    // = 50 pixels.
    NoteDrawn((int64_t{std::abs(x2 - x1)} + 1) * (std::abs(y2 - y1) + 1));
}

void Rectangle(int x1, int y1, int x2, int y2) {
    RequireGraphics();
    DrawRectangle(Screen(), x1, y1, x2, y2, Current(), kernel.state.thickness);
    NoteDrawn(2 * int64_t{kernel.state.thickness} * (std::abs(x2 - x1) + std::abs(y2 - y1) + 2));
}

void Circle(int x, int y, int radius) {
    RequireGraphics();
    if (radius < 0) return;
    DrawEllipse(Screen(), x, y, radius, AspectRadius(radius), Current(), kernel.state.thickness);
    // Seven times the radius is a little over the circumference, 2 * pi * radius.
    NoteDrawn(7 * int64_t{kernel.state.thickness} * (radius + 1));
}

void FillEllipse(int x, int y, int rx, int ry) {
    RequireGraphics();
    if (rx < 0 || ry < 0) return;
    // The area is filled first so that the outline, drawn in the current colour, stays on top.
    FillEllipseArea(Screen(), x, y, rx, ry, FillColour());
    DrawEllipse(Screen(), x, y, rx, ry, Current(), kernel.state.thickness);
    NoteDrawn(4 * (int64_t{rx} + 1) * (ry + 1));
}

void PieSlice(int x, int y, int startAngle, int endAngle, int radius) {
    RequireGraphics();
    if (radius < 0) return;
    DrawPieSlice(Screen(), x, y, startAngle, endAngle, radius, AspectRadius(radius), FillColour(),
                 Current(), kernel.state.thickness);
    NoteDrawn(4 * (int64_t{radius} + 1) * (radius + 1));
}

void SetRGBPalette(int index, int red, int green, int blue) {
    RequireGraphics();
    if (index < 0 || index > 255) return;
    // Only the low six bits count: 63 is full strength, while 64 wraps to 0.
    const Rgb6 colour{static_cast<uint8_t>(red & 63), static_cast<uint8_t>(green & 63),
                      static_cast<uint8_t>(blue & 63)};
    // The entry is stored in the framebuffer and sent to the surface, so that GetRGBPalette and
    // the display agree.
    kernel.screen.Palette()[static_cast<size_t>(index)] = colour;
    if (SurfacePresenter* surface = Platform().surface) surface->SetPaletteEntry(index, colour);
    // Marks the screen as changed although no pixel was, so that the new colour appears with the
    // next frame.
    NoteDrawn(1);
}

Rgb6 GetRGBPalette(int index) {
    if (index < 0 || index > 255) return Rgb6{};
    return kernel.screen.Palette()[static_cast<size_t>(index)];
}

void ClearDevice() {
    RequireGraphics();
    // Clears to index 0 whatever fill colour is set, and leaves the drawing state alone.
    std::fill_n(kernel.screen.Pixels(),
                static_cast<size_t>(kernel.screen.Width()) * kernel.screen.Height(), 0);
    NoteDrawn(int64_t{kernel.screen.Width()} * kernel.screen.Height());
}

Framebuffer& ScreenBuffer() {
    // Pixels written directly through this reference do not set the dirty flag, so they wait until
    // some drawing call does.
    return kernel.screen;
}

void PumpGraphics() {
    // Skips the pixel count but not the 16 ms interval, so frequent calls do not present more
    // often.
    if (kernel.active) PresentIfDue();
}

void ResetGraphics() {
    // Must come before the reset, which clears the active flag that CloseGraph needs in order to
    // close the surface.
    CloseGraph();
    kernel = GraphicsKernel{};
}

}  // namespace molvex
