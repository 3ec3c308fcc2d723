// What drawing windows cost in memory: the resident size after one window, after a chain of
// 200 zoom windows opened from it, and once they are closed (a closed window stays as an
// object until its owner goes, but gives back its cache, canvas and screen copy).
// Prints the figures; run it offscreen or under X (QT_QPA_PLATFORM=xcb).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/forms/application.h"
#include "platform/forms/qt/window_system.h"
#include "view/drawing_window.h"

namespace {

long ResidentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

}  // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    RegisterQtWindowSystem();
    TApplication application(argc, argv);
    TComponent owner(nullptr);
    Application->ProcessMessages();
    const long start = ResidentKiB();

    auto* window = new TForm2(&owner);
    window->InitView(10, 64, 20, 20, -0.5L, 0, -1.2L, 0, 2.4L, 2.4L);
    Application->ProcessMessages();
    const long one = ResidentKiB();

    const int zooms = 200;
    TForm2* last = window;
    for (int i = 0; i < zooms; ++i) {
        last->FormMouseDown(last, mbLeft, TShiftState(ssLeft), 100, 100);
        last->FormMouseUp(last, mbLeft, TShiftState(), 300, 300);
        last = last->Child;
        Application->ProcessMessages();
    }
    const long many = ResidentKiB();

    // Passes, settings and repaints allocate nothing that stays.
    for (int i = 0; i < 50; ++i) {
        window->ApplySettings(10 + i % 3, 64);
        window->Repaint();
        Application->ProcessMessages();
    }
    const long after = ResidentKiB();

    window->Child->CloseChain();
    Application->ProcessMessages();
    const long closed = ResidentKiB();

    std::printf("TForm2 object: %zu bytes\n", sizeof(TForm2));
    std::printf("first window: %ld KiB resident\n", one - start);
    std::printf("%d zoom windows: %ld KiB resident, %ld KiB each\n", zooms, many - one,
                (many - one) / zooms);
    std::printf("after 50 more passes and repaints: %+ld KiB\n", after - many);
    std::printf("after closing the %d zoom windows: %+ld KiB\n", zooms, closed - after);
    return 0;
}
