// The seven built-in depth shapes. Every colour number drawn here is a depth, so
// the shapes are defined by the numbers they leave on the screen.

#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "generators/generators.h"
#include "platform/console.h"
#include "platform/graph.h"
#include "platform/random.h"
#include "platform/status.h"

namespace molvex {

namespace {

constexpr int kMenuColour = 100;
constexpr int kMenuTextSize = 2;
constexpr int kThickLine = 3;
constexpr int kSolidFill = 1;
constexpr int kMessageColour = 10;
constexpr size_t kMaxMessageLength = 255;

constexpr std::array<std::string_view, 8> kShapeMenu = {"Options",   "(D)oughnut",    "(S)phere",
                                                        "(P)yramid", "(W)aves",       "(C)olumns",
                                                        "(M)essage", "(T)est Pattern"};

// Nearest integer, a value exactly halfway going to the even neighbour (the default
// floating-point rounding mode).
int RoundToEven(double value) {
    return static_cast<int>(std::nearbyint(value));
}

int CentreX() {
    return GetMaxX() / 2;
}
int CentreY() {
    return GetMaxY() / 2;
}

int UpperCase(int key) {
    return key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key;
}

// 90 uniform disks at random places; later ones cover earlier ones.
void DrawColumns() {
    for (int i = 1; i <= 90; ++i) {
        const int radius = Random(50);
        const int colour = RoundToEven(i / 3.0);
        const int x = Random(GetMaxX());
        const int y = Random(GetMaxY());
        SetColor(colour);
        SetFillStyle(kSolidFill, colour);
        FillEllipse(x, y, radius, radius);
    }
}

// A ring whose cross-section is half an ellipse: R wide either side of radius 2R.
void DrawDoughnut() {
    const double unit = GetMaxY() / 7;  // a whole number of pixels, then used as a real
    for (int i = 0; i <= 314; ++i) {
        const double t = i / 100.0;
        SetColor(RoundToEven(unit * std::sin(t) / 3));
        Circle(CentreX(), CentreY(), RoundToEven(2 * unit + unit * std::cos(t)));
    }
}

// A dome R / 10 colours high standing on colour 10.
void DrawSphere() {
    const double unit = GetMaxY() * 0.45;
    for (int i = 0; i <= 314; ++i) {
        const double t = i / 200.0;
        SetColor(RoundToEven(unit * std::sin(t) / 10 + 10));
        Circle(CentreX(), CentreY(), RoundToEven(unit * std::cos(t)));
    }
}

// Concentric squares from the outermost (colour 0) to the centre point (colour 30);
// the thick outlines overlap into a solid stepped pyramid.
void DrawPyramid() {
    const int halfSide = GetMaxY() / 2;
    for (int j = halfSide; j >= 0; --j) {
        SetColor(30 - (30 * j) / halfSide);
        Rectangle(CentreX() - j, CentreY() - j, CentreX() + j, CentreY() + j);
    }
}

void DrawWaves() {
    for (int x = 0; x <= GetMaxX(); ++x) {
        for (int y = 0; y <= GetMaxY(); ++y) {
            const double wave = std::cos(x / 64.0) * std::sin(y / 64.0);
            PutPixel(x, y, RoundToEven(16 * wave * wave));
        }
    }
}

void DrawMessage() {
    SetTextJustify(1, 1);
    SetColor(kMenuColour);
    OutTextXY(CentreX(), CentreY(), "Write a short Message");
    Delay(100);
    // The window shows no text input: what is typed appears in the terminal.
    ShowStatus(kMessageHint);
    std::string text = ReadLine(kMaxMessageLength);
    ShowStatus("");
    if (text.empty()) text = "MOLVEX";
    ClearDevice();
    SetColor(kMessageColour);
    SetTextStyle(0, 0, GetMaxX() / 64);  // the lettering grows with the screen width
    OutTextXY(CentreX(), CentreY(), text);
}

// Cell (a, b) carries colour 16 b + a; a bar's right and bottom edges are covered by
// the bars drawn after it.
void DrawTestPattern() {
    const int width = (GetMaxX() + 1) / 16;
    const int height = (GetMaxY() + 1) / 16;
    for (int a = 0; a < 16; ++a) {
        for (int b = 0; b < 16; ++b) {
            SetFillStyle(kSolidFill, 16 * b + a);
            Bar(a * width, b * height, (a + 1) * width, (b + 1) * height);
        }
    }
}

}  // namespace

void DrawStandardShape() {
    SetTextStyle(0, 0, kMenuTextSize);
    SetColor(kMenuColour);
    const int lineHeight = TextHeight("MOLVEX") + 2;
    for (size_t k = 0; k < kShapeMenu.size(); ++k) {
        OutTextXY(0, static_cast<int>(k) * lineHeight, kShapeMenu[k]);
    }

    // A cursor or function key is one key that draws nothing; its scan code must
    // not reach the recolouring that follows.
    ShowStatus(kShapeMenuHint);
    const int key = ReadCommandKey();
    ShowStatus("");
    DrawShape(key);
}

void DrawShape(int key) {
    ClearDevice();
    SetLineStyle(0, 0, kThickLine);
    switch (UpperCase(key)) {
        case 'C':
            DrawColumns();
            break;
        case 'D':
            DrawDoughnut();
            break;
        case 'S':
            DrawSphere();
            break;
        case 'P':
            DrawPyramid();
            break;
        case 'W':
            DrawWaves();
            break;
        case 'M':
            DrawMessage();
            break;
        case 'T':
            DrawTestPattern();
            break;
        default:
            break;
    }
}

}  // namespace molvex
