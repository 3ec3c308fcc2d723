// The application object: title, main form, message loop, event pump and error box.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/forms.h"
#include "platform/runtime/errors.h"

class TApplication : public TComponent {
public:
    // Records the program's original arguments (for ParamStr) before Qt sees them,
    // and starts the Qt application.
    TApplication(int& argc, char** argv);
    ~TApplication() override;

    void Initialize() {}
    std::string Title;

    // Creates a form owned by the application; the first one created becomes the main form.
    // Runs the form's OnCreate once it is constructed.
    template <class T>
    void CreateForm(T*& reference)
    {
        reference = new T(this);
        Adopt(reference);
    }
    TForm* MainForm() const { return mainForm_; }

    // Runs the message loop until the main form has closed and control is back here.
    void Run();
    // Runs every pending event, nested handlers included, and returns.
    void ProcessMessages();
    // Ends the application once control is back in Run.
    void Terminate();
    bool Terminated() const { return terminated_; }

    // An error that left an event handler: OnException when set, else the error box
    // (caption Title, error icon, the message with "." appended when its last character
    // sorts after "."). The program keeps running.
    std::function<void(TObject* Sender, const Exception& E)> OnException;
    void HandleException(TObject* Sender, const Exception& E);
    // Runs one handler of the program, handing any error it raises to HandleException.
    // A handler delivered by the event loop while MaxDispatchDepth handlers are already on
    // the stack is not run: it raises EStackOverflow instead.
    void Dispatch(TObject* Sender, const std::function<void()>& handler);
    // Handlers nest without bound only through yields; this many leave a safe margin below the
    // end of the main thread's stack (see the constructor). Tests may lower it.
    int MaxDispatchDepth = 0;
    int DispatchDepth() const { return dispatchDepth_; }

private:
    friend class TForm;  // forms register themselves so the pump can show their canvases
    struct Impl;         // the Qt side: the QApplication, the frame clock, the live forms

    void Adopt(TForm* form);
    void RegisterForm(TForm* form);
    void UnregisterForm(TForm* form);
    // Asks Qt to show every visible canvas that changed since it was last shown.
    void ShowChangedCanvases();

    TForm* mainForm_ = nullptr;
    bool terminated_ = false;
    int dispatchDepth_ = 0;
    bool inEventLoop_ = true;  // false while a handler runs, until it yields
    std::unique_ptr<Impl> impl_;
};

extern TApplication* Application;

// The error box's text for a message.
std::string ErrorBoxText(const std::string& message);

// The program's arguments: 0 is the program, 1.. the arguments; past the end, "".
std::string ParamStr(int index);
int ParamCount();
void SetParams(std::vector<std::string> params);  // for tests
