// What the forms ask of the window system, and nothing more. The Qt side (platform/forms/qt/)
// implements each of these and registers its two factories; nothing here names a Qt type.
#pragma once

#include <memory>
#include <string>

#include "platform/forms/font.h"

class TButton;
class TControl;
class TForm;
class TLabel;

// The widget behind a control, a child of its form's window. The control owns it; a window
// that goes first hands its widgets back to their controls (SetParent(nullptr)) before that.
class ControlPeer {
public:
    virtual ~ControlPeer() = default;

    virtual TControl* Control() const = 0;
    // Shows the control's font, caption and bounds; a label with AutoSize then fits its text.
    virtual void Apply() = 0;
    // The size the widget took in the last Apply.
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual void Show() = 0;
};

class ButtonPeer : public ControlPeer {
public:
    virtual void SetFocus() = 0;
    // Whether the button has its window's focus, whether or not that window is active.
    virtual bool Focused() const = 0;
};

// The top-level window behind a form: it shows the form's canvas and hands input to the form's
// handlers. Its members mirror the form's own; positions are of the outer top-left corner on
// the screen.
class FormPeer {
public:
    virtual ~FormPeer() = default;

    virtual int Left() const = 0;
    virtual void SetLeft(int left) = 0;
    virtual int Top() const = 0;
    virtual void SetTop(int top) = 0;
    virtual int ClientWidth() const = 0;
    virtual int ClientHeight() const = 0;
    virtual std::string Caption() const = 0;
    virtual void SetCaption(const std::string& caption) = 0;
    virtual bool Visible() const = 0;
    // Shows the window in the form's font, in front and active.
    virtual void Show(const TFont& font) = 0;
    virtual void Hide() = 0;
    // Asks for the window to be shown again from the canvas once control is back in the loop;
    // runs no handler.
    virtual void Repaint() = 0;
    // Gives back the native window and the copy of the canvas kept for the screen, at the
    // next turn of the event loop if the window is hidden then; showing it makes them afresh.
    virtual void ReleasePicture() = 0;

    // The widgets of the controls placed on this form.
    virtual std::unique_ptr<ControlPeer> MakeLabel(TLabel* label) = 0;
    virtual std::unique_ptr<ButtonPeer> MakeButton(TButton* button) = 0;
};

// The window system's application: its event loop, its windows as a whole and its error box.
class ApplicationPeer {
public:
    virtual ~ApplicationPeer() = default;

    // The main form; null before one is set and again once it is gone.
    virtual void SetMainForm(TForm* form) = 0;
    virtual TForm* MainForm() const = 0;
    // Runs the pending events; with waitForMore it first waits until there is one.
    virtual void ProcessEvents(bool waitForMore) = 0;
    // Asks for every visible canvas that changed since it was last shown to be shown.
    virtual void ShowChangedCanvases() = 0;
    // Makes every wait for events end soon, at any depth, until StopWaking.
    virtual void KeepWaking() = 0;
    virtual void StopWaking() = 0;
    // A modal error box with the caption, the error icon and the text; returns once it is closed.
    virtual void ShowErrorBox(const std::string& caption, const std::string& text) = 0;
};

// The window system's two factories. It registers them once at start-up, before the
// application is made; the forms make their peers through them and name no window system.
struct TWindowSystem {
    // Starts the window system for a program started with these arguments.
    std::unique_ptr<ApplicationPeer> (*MakeApplication)(int argc, char** argv) = nullptr;
    // A hidden window with a fixed dialog border around a fixed client area.
    std::unique_ptr<FormPeer> (*MakeForm)(TForm* form, int clientWidth, int clientHeight) = nullptr;
};

void RegisterWindowSystem(const TWindowSystem& system);
// The system registered; std::logic_error when none was, as no window can be made then.
const TWindowSystem& WindowSystem();
