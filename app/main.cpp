#include "app/main_form.h"
#include "platform/forms/application.h"
#include "platform/forms/qt/window_system.h"
#include "platform/runtime/main_stack.h"

int main(int argc, char** argv)
{
    ReserveMainStack(argv);
    RegisterQtWindowSystem();
    // The desktop entry's name; the icons are the installed ones, built into the program.
    SetQtIdentity({"Zephrane", "io.github.zephrane.Zephrane",
                   {":/icons/zephrane-48.png", ":/icons/zephrane-128.png", ":/icons/zephrane-256.png"}});
    TApplication application(argc, argv);
    Application->Initialize();
    Application->Title = "ゼフレーン";
    Application->CreateForm(Form1);
    Application->Run();
    return 0;
}
