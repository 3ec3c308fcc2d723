// The application: the main loop, the event pump, the frame clock and the error box's text;
// the window system behind it is an ApplicationPeer.
#include "platform/forms/application.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/forms/handler.h"
#include "platform/forms/params.h"
#include "platform/forms/peers.h"
#include "platform/runtime/main_stack.h"

TApplication* Application = nullptr;

namespace {

// While passes run, changed canvases are handed to the screen at most this often (about 60 a
// second).
constexpr std::chrono::milliseconds kFramePeriod{16};

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
constexpr bool kAddressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool kAddressSanitizer = false;
#endif

// Stack taken by one nested dispatch, about three times what was measured. A key press
// handled in a yield is two dispatches, the key handler and the repaint it runs, and costs
// 2.3 KiB (posted by the tests) to 2.6 KiB (from the X server) in a release build, 4.6 to
// 4.8 KiB with AddressSanitizer. On the full stack of kMainStackBytes the guard's count is
// then 229376 dispatches (114688 presses, 64 minutes of a key held at 30 presses a second) in
// a release build and 114688 (57344 presses, 32 minutes) with the sanitizers; either way the
// deepest nesting takes less than 300 MiB. The held-keys test checks the cost against it.
constexpr size_t kStackPerDispatch = kAddressSanitizer ? size_t{8192} : size_t{4096};
// Left below the deepest handler the guard admits: what that handler runs without nesting
// (an error box, a new window), and the sanitizers' reports. A smaller stack, one whose limit
// could not be raised, keeps a quarter of itself.
constexpr size_t kStackMargin = size_t{128} << 20;

int DefaultMaxHandlerDepth()
{
    return static_cast<int>((kMainStackBytes - kStackMargin) / kStackPerDispatch);
}

// The stack a smaller limit leaves is measured from its end, not counted in dispatches.
uintptr_t DefaultHandlerStackFloor()
{
    const TStackBounds stack = MainStackBounds();
    if (stack.End == 0)
        return 0;
    return stack.End + std::min(kStackMargin, stack.Bytes / 4);
}

}  // namespace

TApplication::TApplication(int& argc, char** argv) : TComponent(nullptr)
{
    RecordLocaleParams(argc, argv);
    peer_ = WindowSystem().MakeApplication(argc, argv);
    canvasesShownAt_ = std::chrono::steady_clock::now();
    SetMaxHandlerDepth(DefaultMaxHandlerDepth());
    SetHandlerStackFloor(DefaultHandlerStackFloor());
    Application = this;
    SetErrorReceiver([this](TObject* Sender, const Exception& E) { HandleException(Sender, E); });
}

TApplication::~TApplication()
{
    // The forms own windows: they must go while the window system is still there.
    DestroyComponents();
    peer_.reset();
    if (Application == this) {
        Application = nullptr;
        SetErrorReceiver(nullptr);
    }
}

void TApplication::Adopt(TForm* form)
{
    if (MainForm() == nullptr) {
        peer_->SetMainForm(form);
        form->SetEndsApplication([this] { Terminate(); });
    }
    if (const TNotifyEvent handler = form->OnCreate)
        RunHandler(form, [form, &handler] { handler(form); });
}

TForm* TApplication::MainForm() const { return peer_->MainForm(); }

void TApplication::ShowChangedCanvases()
{
    peer_->ShowChangedCanvases();
    canvasesShownAt_ = std::chrono::steady_clock::now();
}

// Terminate() only sets a flag: the loop sees it once the event that set it, and every handler
// nested below that event, has returned here.
void TApplication::Run()
{
    TForm* mainForm = MainForm();
    if (mainForm != nullptr && !terminated_ && !mainForm->Visible())
        mainForm->Show();
    while (!terminated_) {
        peer_->ProcessEvents(true);
        ShowChangedCanvases();
    }
    peer_->StopWaking();
}

// The main loop sees the flag only when its wait for events returns, and the event that set it
// may be the last one for a long time; a one-shot wake-up could be taken by a nested yield.
// A ticking timer makes every wait end soon, at any depth, until the loop has ended.
void TApplication::Terminate()
{
    terminated_ = true;
    peer_->KeepWaking();
}

void TApplication::ProcessMessages()
{
    TEventDelivery delivering;
    peer_->ProcessEvents(false);
    using std::chrono::duration_cast, std::chrono::milliseconds, std::chrono::steady_clock;
    eventsRunAt_ = steady_clock::now();
    if (duration_cast<milliseconds>(eventsRunAt_ - canvasesShownAt_) > kFramePeriod)
        ShowChangedCanvases();
}

void TApplication::HandleException(TObject* Sender, const Exception& E)
{
    if (OnException) {
        OnException(Sender, E);
        return;
    }
    TEventDelivery delivering;  // the box runs events until it is closed
    try {
        peer_->ShowErrorBox(Title, ErrorBoxText(E.Message()));
    } catch (...) {
        WriteErrorToStandardError(E.Message());
    }
}

void TApplication::EndWithoutMemoryForMainForm()
{
    std::fputs("Zephrane: too little memory to start: no memory for the main form\n", stderr);
    std::fflush(stderr);
    // Qt and its windows are left to the system: tearing them down needs memory too.
    std::_Exit(1);
}

// When not even the box can be built: the message still reaches someone, and the program goes
// on as after a box. Writes straight from the message, allocating nothing.
void WriteErrorToStandardError(const std::string& message) noexcept
{
    std::fputs(message.c_str(), stderr);
    std::fputs("\n", stderr);
}

// The last character sorts after "." exactly when the last byte does: every byte of a
// multi-byte UTF-8 sequence is 0x80 or above, and so is every code point it encodes.
std::string ErrorBoxText(const std::string& message)
{
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        return message + ".";
    return message;
}
