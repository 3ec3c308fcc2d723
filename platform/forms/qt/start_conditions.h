// What the program settles before Qt starts and checks once it has, so that a system short of
// file descriptors, memory or a paintable screen gives a clear line on standard error and a
// non-zero status instead of a window that is black or never answers.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Fewer free descriptors than this and Qt cannot start at all: its event dispatcher needs a
// pipe, fontconfig and the X connection their files (measured: a limit of 7 with the three
// standard streams open starts, 6 aborts in Qt).
inline constexpr long kFdsToStart = 4;
// Fewer than this and Qt starts without its shared-memory backing store: each window's store
// passes a descriptor over the X connection, and when it cannot be received Qt waits for a
// reply forever (measured: a limit of 7 hangs, 8 draws; the rest is room for input methods
// and other plugins a desktop loads).
inline constexpr long kFdsForSharedMemory = 16;

// The address space Qt's start and the main form take beyond what is mapped when the program
// starts: Qt's threads' stacks, its plugins, fontconfig's caches, the Japanese font, the
// windows' images (measured: about 44 MB; the rest is a margin). With less left under an
// address-space limit, the start would fail part way, with black forms, characters shown as
// boxes or a thread Qt waits for forever.
inline constexpr std::size_t kAddressSpaceToStart = std::size_t{56} << 20;

// Raises the soft limit of open files to the hard one, as desktop programs do.
void RaiseOpenFileLimit();

// The descriptors this process may still open under its soft limit (the numbers below it not
// in use); a large number when the limit or the open ones cannot be read.
long FreeFileDescriptors();

// The scale factor Qt would read from QT_SCALE_FACTOR or QT_SCREEN_SCALE_FACTORS with every
// factor below 1 raised to 1: the windows have a fixed size in pixels, and Qt draws them cropped
// below 1. `value` is the variable's text; a text Qt would not take stays as it is.
std::string ScaleFactorAtLeastOne(std::string_view value);
std::string ScreenScaleFactorsAtLeastOne(std::string_view value);

// True when `bytes` of address space can still be mapped (not taken from memory).
bool AddressSpaceLeft(std::size_t bytes);

// True when a thread can be started as Qt starts its own (default attributes). When the
// system refuses one, parts of Qt wait forever for threads that never ran.
bool ThreadCanStart();

// Everything above, in this order, before the QApplication is made: the file limit raised,
// Qt's shared memory turned off when the descriptors are few and the user has not chosen,
// the address space and a thread tried, the scale factors below 1 set aside with a note.
// Ends the program with a line on standard error and status 1 where Qt could not start; until
// CheckQtThreadsCanStart, a thread Qt fails to start ends it likewise.
void PrepareQtStart();

// Right after the QApplication is made: ends the program with a line on standard error and
// status 1 when a thread cannot start or one of Qt's own could not, and otherwise starts Qt's accessibility bridge, whose
// thread Qt would wait for forever if it could not start later. With few descriptors, has the
// Japanese font read first.
void CheckQtThreadsCanStart();

// After the QApplication is made: ends the program with a line on standard error and status 1
// when Qt cannot paint on the screen (a colour depth it has no image format for) or has no
// memory to paint a form.
void CheckQtCanPaint();

// While it lives (from before the program chooses Qt's platform until the QApplication is made),
// a fatal message of Qt's ends the program with Qt's lines, then "Zephrane: <why>", and status 1,
// where Qt would abort: no display to reach (DISPLAY and WAYLAND_DISPLAY unset, or naming no
// running server), or a platform the user named in QT_QPA_PLATFORM that cannot start.
class TQtStartGuard {
public:
    TQtStartGuard();
    ~TQtStartGuard();
    TQtStartGuard(const TQtStartGuard&) = delete;
    TQtStartGuard& operator=(const TQtStartGuard&) = delete;
};

// Prints "Zephrane: <why>" on standard error and ends the program with status 1.
[[noreturn]] void CannotStart(const std::string& why);
