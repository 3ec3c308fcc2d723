// The Qt application behind TApplication: Qt's application object, its event loop, the
// wake-up ticker of an ending application and the error box.
#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include "platform/forms/form.h"
#include "platform/forms/handler.h"
#include "platform/forms/peers.h"
#include "platform/forms/qt/form_window.h"
#include "platform/forms/qt/platform_choice.h"
#include "platform/forms/qt/qt_bridge.h"
#include "platform/forms/qt/start_conditions.h"
#include "platform/forms/qt/window_system.h"

namespace {

class ApplicationHost : public ApplicationPeer {
public:
    ApplicationHost(int argc, char** argv)
    {
        // Qt sees the program's name only: an argument such as "-platform" or "-geometry" is
        // the user's coordinate text, never an instruction to Qt.
        programName_ = argc > 0 && argv[0] != nullptr ? argv[0] : "zephrane";
        qtArgv_[0] = programName_.data();
        // Qt's glib-based dispatcher does not recurse: a yield inside a handler would leave the
        // events queued before that handler (and, under X, every new key and mouse event)
        // waiting until the handler returned. Qt's own Unix dispatcher runs them all, at any
        // depth.
        qputenv("QT_NO_GLIB", "1");
        PrepareQtStart();
        const TQtIdentity& identity = QtIdentity();
        {
            const TQtStartGuard guard;
            ChooseQtPlatform();
            if (!identity.ApplicationName.empty())
                QCoreApplication::setApplicationName(ToQString(identity.ApplicationName));
            if (!identity.DesktopFileName.empty())
                QGuiApplication::setDesktopFileName(ToQString(identity.DesktopFileName));
            qt_ = std::make_unique<QApplication>(qtArgc_, qtArgv_);
        }
        CheckQtThreadsCanStart();
        CheckQtCanPaint();
        QGuiApplication::setQuitOnLastWindowClosed(false);
        if (!identity.IconFiles.empty()) {
            QIcon icon;
            for (const std::string& file : identity.IconFiles)
                icon.addFile(ToQString(file));
            QApplication::setWindowIcon(icon);
        }
    }

    ~ApplicationHost() override { qt_.reset(); }

    void SetMainForm(TForm* form) override { mainWindow_ = FormWindow::Of(form); }

    TForm* MainForm() const override { return mainWindow_ ? mainWindow_->Form() : nullptr; }

    // Every handler catches its own errors; what still comes out of here left Qt's own code
    // (memory running out while it paints or lays out), and gets the box too.
    void ProcessEvents(bool waitForMore) override
    {
        try {
            QCoreApplication::processEvents(waitForMore ? QEventLoop::WaitForMoreEvents
                                                        : QEventLoop::AllEvents);
        } catch (...) {
            ReceiveCurrentError(nullptr);
        }
    }

    // Qt knows every window: each form's window is a top-level widget of its own.
    void ShowChangedCanvases() override
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* window = dynamic_cast<FormWindow*>(widget))
                if (window->isVisible() && window->Form()->Canvas()->TakeChanged())
                    window->update();
    }

    void KeepWaking() override
    {
        if (!endTicker_.isActive())
            endTicker_.start(5);
    }

    void StopWaking() override { endTicker_.stop(); }

    void ShowErrorBox(const std::string& caption, const std::string& text) override
    {
        QMessageBox box(QMessageBox::Critical, ToQString(caption), ToQString(text), QMessageBox::Ok,
                        QApplication::activeWindow());
        box.setTextFormat(Qt::PlainText);
        box.exec();
    }

private:
    // Qt keeps references to argc and argv for the application's whole life.
    std::string programName_;
    int qtArgc_ = 1;
    char* qtArgv_[2] = {nullptr, nullptr};
    std::unique_ptr<QApplication> qt_;
    QTimer endTicker_;                 // wakes the main loop once the application is to end
    QPointer<FormWindow> mainWindow_;  // empty again once the main form is gone
};

}  // namespace

std::unique_ptr<ApplicationPeer> MakeApplicationPeer(int argc, char** argv)
{
    return std::make_unique<ApplicationHost>(argc, argv);
}
