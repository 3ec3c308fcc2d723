// The application: Qt's application object, the main loop, the event pump and the error box.
#include "platform/forms/application.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <algorithm>

#include "platform/forms/form_window.h"
#include "platform/forms/handler.h"
#include "platform/forms/params.h"
#include "platform/forms/platform_choice.h"
#include "platform/forms/qt_bridge.h"
#include "platform/runtime/main_stack.h"

TApplication* Application = nullptr;

namespace {

// While passes run, changed canvases are handed to Qt at most this often (about 60 a second).
constexpr qint64 kFramePeriodMs = 16;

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

struct TApplication::Impl {
    // Qt keeps references to argc and argv for the application's whole life.
    std::string programName;
    int qtArgc = 1;
    char* qtArgv[2] = {nullptr, nullptr};
    std::unique_ptr<QApplication> qt;
    QElapsedTimer sinceCanvasesShown;
    QTimer endTicker;                 // wakes the main loop once the application is to end
    QPointer<FormWindow> mainWindow;  // empty again once the main form is gone
};

TApplication::TApplication(int& argc, char** argv)
    : TComponent(nullptr), impl_(std::make_unique<Impl>())
{
    RecordParams(argc, argv);

    // Qt sees the program's name only: an argument such as "-platform" or "-geometry" is the
    // user's coordinate text, never an instruction to Qt.
    impl_->programName = argc > 0 && argv[0] != nullptr ? argv[0] : "zephrane";
    impl_->qtArgv[0] = impl_->programName.data();
    // Qt's glib-based dispatcher does not recurse: a yield inside a handler would leave the
    // events queued before that handler (and, under X, every new key and mouse event) waiting
    // until the handler returned. Qt's own Unix dispatcher runs them all, at any depth.
    qputenv("QT_NO_GLIB", "1");
    ChooseQtPlatform();
    impl_->qt = std::make_unique<QApplication>(impl_->qtArgc, impl_->qtArgv);
    QGuiApplication::setQuitOnLastWindowClosed(false);
    impl_->sinceCanvasesShown.start();
    SetMaxHandlerDepth(DefaultMaxHandlerDepth());
    SetHandlerStackFloor(DefaultHandlerStackFloor());
    Application = this;
    SetErrorReceiver([this](TObject* Sender, const Exception& E) { HandleException(Sender, E); });
}

TApplication::~TApplication()
{
    // The forms own Qt windows: they must go while Qt is still there.
    DestroyComponents();
    impl_->qt.reset();
    if (Application == this) {
        Application = nullptr;
        SetErrorReceiver(nullptr);
    }
}

void TApplication::Adopt(TForm* form)
{
    if (MainForm() == nullptr) {
        impl_->mainWindow = form->Window();
        form->SetEndsApplication([this] { Terminate(); });
    }
    if (const TNotifyEvent handler = form->OnCreate)
        RunHandler(form, [form, &handler] { handler(form); });
}

TForm* TApplication::MainForm() const
{
    return impl_->mainWindow ? impl_->mainWindow->Form() : nullptr;
}

// Qt knows every window: each form's window is a top-level widget of its own.
void TApplication::ShowChangedCanvases()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = dynamic_cast<FormWindow*>(widget))
            if (window->isVisible() && window->Form()->Canvas()->TakeChanged())
                window->update();
    impl_->sinceCanvasesShown.start();
}

// Terminate() only sets a flag: the loop sees it once the event that set it, and every handler
// nested below that event, has returned here.
void TApplication::Run()
{
    TForm* mainForm = MainForm();
    if (mainForm != nullptr && !terminated_ && !mainForm->Visible())
        mainForm->Show();
    while (!terminated_) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        ShowChangedCanvases();
    }
    impl_->endTicker.stop();
}

// The main loop sees the flag only when its wait for events returns, and the event that set it
// may be the last one for a long time; a one-shot wake-up could be taken by a nested yield.
// A ticking timer makes every wait end soon, at any depth, until the loop has ended.
void TApplication::Terminate()
{
    terminated_ = true;
    if (!impl_->endTicker.isActive())
        impl_->endTicker.start(5);
}

void TApplication::ProcessMessages()
{
    TEventDelivery delivering;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (impl_->sinceCanvasesShown.hasExpired(kFramePeriodMs))
        ShowChangedCanvases();
}

void TApplication::HandleException(TObject* Sender, const Exception& E)
{
    if (OnException) {
        OnException(Sender, E);
        return;
    }
    QMessageBox box(QMessageBox::Critical, ToQString(Title), ToQString(ErrorBoxText(E.Message())),
                    QMessageBox::Ok, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    TEventDelivery delivering;
    box.exec();
}

// The last character sorts after "." exactly when the last byte does: every byte of a
// multi-byte UTF-8 sequence is 0x80 or above, and so is every code point it encodes.
std::string ErrorBoxText(const std::string& message)
{
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        return message + ".";
    return message;
}
