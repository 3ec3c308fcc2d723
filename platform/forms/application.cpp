// The application: Qt's application object, the main loop, the event pump and the error box.
#include "platform/forms/application.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>

#include <algorithm>
#include <utility>

#include "platform/forms/form_window.h"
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
// 4.8 KiB with AddressSanitizer. With a 1 GiB stack the guard is then 229376 dispatches
// (114688 presses, 64 minutes of a key held at 30 presses a second) in a release build and
// 114688 (57344 presses, 32 minutes) with the sanitizers; either way the deepest nesting
// takes less than 300 MiB. The held-keys test checks the cost against the guard.
constexpr size_t kStackPerDispatch = kAddressSanitizer ? size_t{8192} : size_t{4096};
// Left below the deepest handler the guard admits: what that handler runs without nesting
// (an error box, a new window), and the sanitizers' reports.
constexpr size_t kStackMargin = size_t{128} << 20;

int DefaultMaxDispatchDepth()
{
    const size_t stack = MainStackBytes();
    const size_t usable = stack > 2 * kStackMargin ? stack - kStackMargin : stack / 2;
    return static_cast<int>(usable / kStackPerDispatch);
}

// Marks where Qt delivers events: a handler delivered there nests one deeper.
class EventLoopScope {
public:
    explicit EventLoopScope(bool& inEventLoop)
        : flag_(inEventLoop), was_(std::exchange(inEventLoop, true))
    {
    }
    ~EventLoopScope() { flag_ = was_; }
    EventLoopScope(const EventLoopScope&) = delete;
    EventLoopScope& operator=(const EventLoopScope&) = delete;

private:
    bool& flag_;
    bool was_;
};

std::vector<std::string>& Params()
{
    static std::vector<std::string> params;
    return params;
}

}  // namespace

struct TApplication::Impl {
    // Qt keeps references to argc and argv for the application's whole life.
    std::string programName;
    int qtArgc = 1;
    char* qtArgv[2] = {nullptr, nullptr};
    std::unique_ptr<QApplication> qt;
    QElapsedTimer sinceCanvasesShown;
    QTimer endTicker;  // wakes the main loop once the application is to end
    std::vector<TForm*> forms;
};

TApplication::TApplication(int& argc, char** argv) : TComponent(nullptr), impl_(std::make_unique<Impl>())
{
    std::vector<std::string> params;
    for (int i = 0; i < argc; ++i)
        params.emplace_back(argv[i] != nullptr ? argv[i] : "");
    SetParams(params);

    // Qt sees the program's name only: an argument such as "-platform" or "-geometry" is the
    // user's coordinate text, never an instruction to Qt.
    impl_->programName = argc > 0 && argv[0] != nullptr ? argv[0] : "zephrane";
    impl_->qtArgv[0] = impl_->programName.data();
    // Qt's glib-based dispatcher does not recurse: a yield inside a handler would leave the
    // events queued before that handler (and, under X, every new key and mouse event) waiting
    // until the handler returned. Qt's own Unix dispatcher runs them all, at any depth.
    qputenv("QT_NO_GLIB", "1");
    impl_->qt = std::make_unique<QApplication>(impl_->qtArgc, impl_->qtArgv);
    QGuiApplication::setQuitOnLastWindowClosed(false);
    impl_->sinceCanvasesShown.start();
    MaxDispatchDepth = DefaultMaxDispatchDepth();
    Application = this;
}

TApplication::~TApplication()
{
    // The forms own Qt windows: they must go while Qt is still there.
    DestroyComponents();
    mainForm_ = nullptr;
    impl_->qt.reset();
    if (Application == this)
        Application = nullptr;
}

void TApplication::Adopt(TForm* form)
{
    if (mainForm_ == nullptr)
        mainForm_ = form;
    if (const TNotifyEvent handler = form->OnCreate)
        Dispatch(form, [form, &handler] { handler(form); });
}

void TApplication::RegisterForm(TForm* form) { impl_->forms.push_back(form); }

void TApplication::UnregisterForm(TForm* form)
{
    auto& forms = impl_->forms;
    forms.erase(std::remove(forms.begin(), forms.end(), form), forms.end());
    if (mainForm_ == form)
        mainForm_ = nullptr;
}

void TApplication::ShowChangedCanvases()
{
    for (TForm* form : impl_->forms)
        if (form->Visible() && form->Canvas()->TakeChanged())
            form->Window()->update();
    impl_->sinceCanvasesShown.start();
}

// Terminate() only sets a flag: the loop sees it once the event that set it, and every handler
// nested below that event, has returned here.
void TApplication::Run()
{
    if (mainForm_ != nullptr && !terminated_ && !mainForm_->Visible())
        mainForm_->Show();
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
    EventLoopScope delivering(inEventLoop_);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (impl_->sinceCanvasesShown.hasExpired(kFramePeriodMs))
        ShowChangedCanvases();
}

// Only the event loop nests handlers without bound: a yield delivers the next key press into
// the pass of the one before. A handler run directly by another (its repaint, a new form's
// OnCreate) is part of that one and never refused, so a refused press leaves nothing half done.
void TApplication::Dispatch(TObject* Sender, const std::function<void()>& handler)
{
    if (inEventLoop_ && dispatchDepth_ >= MaxDispatchDepth) {
        HandleException(Sender, EStackOverflow());
        return;
    }
    struct Nesting {
        TApplication& application;
        bool fromEventLoop;
        ~Nesting()
        {
            --application.dispatchDepth_;
            application.inEventLoop_ = fromEventLoop;
        }
    } nesting{*this, std::exchange(inEventLoop_, false)};
    ++dispatchDepth_;
    try {
        handler();
    } catch (const Exception& error) {
        HandleException(Sender, error);
    } catch (const std::exception& error) {
        HandleException(Sender, Exception(error.what()));
    }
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
    EventLoopScope delivering(inEventLoop_);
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

std::string ParamStr(int index)
{
    const auto& params = Params();
    if (index < 0 || static_cast<size_t>(index) >= params.size())
        return "";
    return params[static_cast<size_t>(index)];
}

int ParamCount()
{
    const auto& params = Params();
    return params.empty() ? 0 : static_cast<int>(params.size()) - 1;
}

void SetParams(std::vector<std::string> params) { Params() = std::move(params); }
