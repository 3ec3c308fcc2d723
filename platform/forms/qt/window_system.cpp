/*
 * Registers the Qt factories with the forms and holds the program's single desktop identity.
 */
#include "platform/forms/qt/window_system.h"

#include <utility>

void RegisterQtWindowSystem() { RegisterWindowSystem({MakeApplicationPeer, MakeFormPeer}); }

namespace {

TQtIdentity& Identity()
{
    // Built on first use, so reading it before SetQtIdentity gives empty fields.
    static TQtIdentity identity;
    return identity;
}

}  // namespace

void SetQtIdentity(TQtIdentity identity) { Identity() = std::move(identity); }

const TQtIdentity& QtIdentity() { return Identity(); }
