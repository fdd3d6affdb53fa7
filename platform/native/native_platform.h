#pragma once
// The real services: the terminal, the SDL window and speaker, the keyboard of both,
// the system clock and the free space of the current folder. Constructing it puts the
// terminal in raw mode, installs the signal handlers and the services; Finish (or the
// destructor) gives the terminal back as the program leaves it.

#include <cstdint>
#include <deque>

#include "platform/native/sdl_window.h"
#include "platform/native/terminal.h"
#include "platform/native/terminal_presenter.h"
#include "platform/services.h"

namespace molvex {

class NativePlatform : public KeySource, public Clock, public DiskSpace {
  public:
    NativePlatform();
    ~NativePlatform() override;
    NativePlatform(const NativePlatform&) = delete;
    NativePlatform& operator=(const NativePlatform&) = delete;

    // The cursor below the last written row, the terminal's colours and mode back.
    void Finish();

    // KeySource: the terminal's keys and, while graphics is on, the window's.
    int ReadKey() override;
    bool KeyPressed() override;
    // Clock
    uint64_t Milliseconds() override;
    void Delay(int milliseconds) override;
    uint32_t TimeOfDaySeed() override;
    // DiskSpace
    int64_t FreeBytes() override;

  private:
    struct EarlySetup {
        EarlySetup();
    };
    void PumpEvents();
    void HoldWhilePaused();
    bool WindowOpen() const;
    bool KeysHeld() const;

    EarlySetup early_;  // before the window exists
    TerminalPresenter presenter_;
    TerminalKeys terminal_;
    SdlWindow window_;
    std::deque<int> keys_;
    uint64_t start_;
    bool finished_ = false;
};

}  // namespace molvex
