#include "app/Zephrane00.h"
#include "platform/forms/application.h"
#include "platform/forms/qt/window_system.h"
#include "platform/runtime/main_stack.h"

int main(int argc, char** argv)
{
    ReserveMainStack(argv);
    RegisterQtWindowSystem();
    TApplication application(argc, argv);
    Application->Initialize();
    Application->Title = "ゼフレーン";
    Application->CreateForm(Form1);
    Application->Run();
    return 0;
}
