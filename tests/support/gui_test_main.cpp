// main() of the GUI test programs: one TApplication on Qt's offscreen platform (unless the
// environment names another, e.g. xcb under Xvfb) for every suite of the program.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/forms/application.h"
#include "platform/forms/qt/window_system.h"
#include "platform/runtime/main_stack.h"
#include "tests/compute_support/compute_pool_hooks.h"

int main(int argc, char** argv)
{
    ReserveMainStack(argv);  // handlers nest on this stack as in the program
    // Test discovery runs the program outside CTest's environment as well.
    setenv("QT_QPA_PLATFORM", "offscreen", /*overwrite=*/0);
    testing::InitGoogleTest(&argc, argv);

    RegisterQtWindowSystem();

    TApplication application(argc, argv);
    application.Initialize();
    application.Title = "ゼフレーン";
    // Tests place events at exact yields (AtYield): every yield runs the events pending, and
    // no yield comes from waiting for a worker that the machine happened to hold up.
    application.SetEventPeriod(std::chrono::microseconds(0));
    SetWaitBeforeEvents(std::chrono::seconds(60));
    // An error box would wait for a click that never comes: an error nobody expected fails the
    // test instead. Suites that expect errors install their own handler (gui_test.h).
    application.OnException = [](TObject*, const Exception& error) {
        ADD_FAILURE() << "unexpected error reached the application: " << error.Message();
    };
    return RUN_ALL_TESTS();
}
