// A form's window has no Qt parent: its lifetime is the form's, and the form's lifetime is its
// owner's.
#include "platform/forms/form.h"

#include <QGuiApplication>

#include "platform/forms/form_window.h"
#include "platform/forms/handler.h"
#include "platform/forms/qt_bridge.h"

TForm::TForm(TComponent* Owner, int clientWidth, int clientHeight)
    : TComponent(Owner), window_(std::make_unique<FormWindow>(this, clientWidth, clientHeight))
{
}

TForm::~TForm()
{
    // Controls hold widgets inside the window and owned forms may still be on screen: both go
    // before the window does.
    DestroyComponents();
    window_.reset();
}

int TForm::Left() const { return window_->x(); }
void TForm::SetLeft(int left) { window_->move(left, window_->y()); }
int TForm::Top() const { return window_->y(); }
void TForm::SetTop(int top) { window_->move(window_->x(), top); }
int TForm::ClientWidth() const { return window_->width(); }
int TForm::ClientHeight() const { return window_->height(); }

std::string TForm::Caption() const { return FromQString(window_->windowTitle()); }
void TForm::SetCaption(const std::string& caption) { window_->setWindowTitle(ToQString(caption)); }

void TForm::SetColor(TColor color)
{
    color_ = color;
    canvas_.SetBackground(color);
    window_->update();
}

bool TForm::Visible() const { return window_->isVisible(); }

void TForm::Show()
{
    canvas_.Restore(color_);
    window_->setFont(ToQFont(Font));
    window_->show();
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))  // it has no stacking
        window_->raise();
    window_->activateWindow();
}

void TForm::Hide() { window_->hide(); }

void TForm::SetEndsApplication(std::function<void()> endApplication)
{
    endApplication_ = std::move(endApplication);
}

void TForm::Close()
{
    // Called straight by the program as well as by the close box, so an error raised by the
    // handler travels to whoever called: the close box's dispatch, or the program's handler.
    TCloseAction action = caHide;
    if (const TCloseEvent handler = OnClose)
        handler(this, action);
    if (action == caNone)
        return;
    if (endApplication_)
        endApplication_();
    else
        Hide();
}

void TForm::ReleasePicture()
{
    canvas_.Release();
    window_->ReleaseScreenBuffer();
}

void TForm::Repaint()
{
    canvas_.Restore(color_);
    if (const TNotifyEvent handler = OnPaint)
        RunHandler(this, [this, &handler] { handler(this); });
    canvas_.TakeChanged();
    window_->update();
}
