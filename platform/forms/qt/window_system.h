// The Qt 6 Widgets side of the forms, as the program's start-up registers it.
#pragma once

#include <memory>

#include "platform/forms/peers.h"

// Registers the Qt windows with the forms; call once, before the application is made.
void RegisterQtWindowSystem();

// The two factories it registers.
std::unique_ptr<ApplicationPeer> MakeApplicationPeer(int argc, char** argv);
std::unique_ptr<FormPeer> MakeFormPeer(TForm* form, int clientWidth, int clientHeight);
