#include "platform/forms/qt/window_system.h"

void RegisterQtWindowSystem() { RegisterWindowSystem({MakeApplicationPeer, MakeFormPeer}); }
