// The application object: title, main form, message loop, event pump and error box.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <new>
#include <string>

#include "platform/forms/component.h"
#include "platform/forms/form.h"
#include "platform/runtime/errors.h"

class ApplicationPeer;  // the window system's application

class TApplication : public TComponent {
public:
    // Records the program's original arguments (for ParamStr), read in the user's locale,
    // before Qt sees them, and starts the window system's application.
    TApplication(int& argc, char** argv);
    ~TApplication() override;

    void Initialize() {}
    std::string Title;

    // Creates a form owned by the application; the first one created becomes the main form.
    // Runs the form's OnCreate once it is constructed. Without memory for the main form the
    // program cannot start: a line on standard error, and it ends with status 1.
    template <class T> void CreateForm(T*& reference)
    {
        const bool main = MainForm() == nullptr;
        try {
            reference = new T(this);
        } catch (const std::bad_alloc&) {
            if (main)
                EndWithoutMemoryForMainForm();
            throw;
        }
        Adopt(reference);
    }
    TForm* MainForm() const;

    // Runs the message loop until the main form has closed and control is back here.
    void Run();
    // Runs every pending event, nested handlers included, and returns.
    void ProcessMessages();
    // ProcessMessages when EventPeriod has passed since events last ran, else nothing: a yield
    // that costs a clock reading where it comes far more often than anyone types. An event
    // then waits at most EventPeriod (and whatever the caller does between two calls).
    void ProcessMessagesWhenDue()
    {
        if (std::chrono::steady_clock::now() - eventsRunAt_ >= eventPeriod_)
            ProcessMessages();
    }
    static constexpr std::chrono::microseconds kEventPeriod{1000};
    // Tests that place an event at an exact yield make every yield due (a period of zero).
    void SetEventPeriod(std::chrono::microseconds period) { eventPeriod_ = period; }
    // Ends the application once control is back in Run.
    void Terminate();
    bool Terminated() const { return terminated_; }

    // An error that left an event handler (RunHandler hands it here while the application
    // lives): OnException when set, else the error box (caption Title, error icon, the message
    // with "." appended when its last character sorts after "."; standard error when the box
    // cannot be shown). The program keeps running.
    std::function<void(TObject* Sender, const Exception& E)> OnException;
    void HandleException(TObject* Sender, const Exception& E);

private:
    void Adopt(TForm* form);
    [[noreturn]] static void EndWithoutMemoryForMainForm();
    // Asks Qt to show every visible canvas that changed since it was last shown.
    void ShowChangedCanvases();

    bool terminated_ = false;
    std::unique_ptr<ApplicationPeer> peer_;
    std::chrono::steady_clock::time_point canvasesShownAt_;
    std::chrono::steady_clock::time_point eventsRunAt_;
    std::chrono::microseconds eventPeriod_ = kEventPeriod;
};

extern TApplication* Application;

// The error box's text for a message.
std::string ErrorBoxText(const std::string& message);
// Where an error goes when the box itself cannot be shown (no memory left even for it).
void WriteErrorToStandardError(const std::string& message) noexcept;
