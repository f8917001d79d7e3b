#pragma once
// The program's switches, read by the capture and set by the window's
// commands, and the guards that change one of them for the length of an
// operation and put it back on every path out.
//
// A header-only leaf: the capture and every controller of the window include
// it; it includes nothing of the program.

namespace sb::app {

struct Switches {
    bool CaptureEnabled = true;      // "Capture On"
    bool Busy = false;               // the window is working on the data: copies are not captured
    bool WritingOwnClip = false;     // the program itself is writing the clipboard
    bool StoreOwnWrite = false;      // that write is to become a clip (a merge, the new empty clip)
};

// Sets Busy while the guard lives and restores the value it found, so
// nested operations (a save inside a tree change) leave it as it was.
class ScopedBusy {
public:
    explicit ScopedBusy(Switches& switches) : busy_(switches.Busy), was_(switches.Busy) { busy_ = true; }
    ~ScopedBusy() { busy_ = was_; }
    ScopedBusy(const ScopedBusy&) = delete;
    ScopedBusy& operator=(const ScopedBusy&) = delete;

private:
    bool& busy_;
    bool was_;
};

// Marks a clipboard write as the program's own: while it runs the capture
// takes the main window as the window in front.
class ScopedOwnClipboardWrite {
public:
    explicit ScopedOwnClipboardWrite(Switches& switches)
        : writing_(switches.WritingOwnClip), was_(switches.WritingOwnClip) {
        writing_ = true;
    }
    ~ScopedOwnClipboardWrite() { writing_ = was_; }
    ScopedOwnClipboardWrite(const ScopedOwnClipboardWrite&) = delete;
    ScopedOwnClipboardWrite& operator=(const ScopedOwnClipboardWrite&) = delete;

private:
    bool& writing_;
    bool was_;
};

// Lets one capture of the program's own through (the new empty clip is
// stored even while capture is off or the window is busy, and although the
// program wrote it) and puts the switches back afterwards.
class ScopedCaptureAllowed {
public:
    explicit ScopedCaptureAllowed(Switches& switches) : switches_(switches), was_(switches) {
        switches_.CaptureEnabled = true;
        switches_.Busy = false;
        switches_.StoreOwnWrite = true;
    }
    ~ScopedCaptureAllowed() {
        switches_.CaptureEnabled = was_.CaptureEnabled;
        switches_.Busy = was_.Busy;
        switches_.StoreOwnWrite = was_.StoreOwnWrite;
    }
    ScopedCaptureAllowed(const ScopedCaptureAllowed&) = delete;
    ScopedCaptureAllowed& operator=(const ScopedCaptureAllowed&) = delete;

private:
    Switches& switches_;
    Switches was_;
};

}  // namespace sb::app
