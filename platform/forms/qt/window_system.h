// The Qt 6 Widgets side of the forms, as the program's start-up registers it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/forms/peers.h"

// Registers the Qt windows with the forms; call once, before the application is made.
void RegisterQtWindowSystem();

// The two factories it registers.
std::unique_ptr<ApplicationPeer> MakeApplicationPeer(int argc, char** argv);
std::unique_ptr<FormPeer> MakeFormPeer(TForm* form, int clientWidth, int clientHeight);

// Who the program is to the desktop: Qt's application name (the class in its windows'
// WM_CLASS), the desktop entry its windows belong to (without ".desktop") and the files of its
// windows' icon, one for each size (paths or Qt resources). Call before the application is made.
struct TQtIdentity {
    std::string ApplicationName;
    std::string DesktopFileName;
    std::vector<std::string> IconFiles;
};
void SetQtIdentity(TQtIdentity identity);
const TQtIdentity& QtIdentity();
