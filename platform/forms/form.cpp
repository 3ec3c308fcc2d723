// A form's window has no parent window: its lifetime is the form's, and the form's lifetime is
// its owner's.
#include "platform/forms/form.h"

#include "platform/forms/handler.h"
#include "platform/forms/peers.h"

TForm::TForm(TComponent* Owner, int clientWidth, int clientHeight)
    : TComponent(Owner), window_(WindowSystem().MakeForm(this, clientWidth, clientHeight))
{
}

TForm::~TForm()
{
    // Controls hold widgets inside the window and owned forms may still be on screen: both go
    // before the window does.
    DestroyComponents();
    window_.reset();
}

int TForm::Left() const { return window_->Left(); }
void TForm::SetLeft(int left) { window_->SetLeft(left); }
int TForm::Top() const { return window_->Top(); }
void TForm::SetTop(int top) { window_->SetTop(top); }
int TForm::ClientWidth() const { return window_->ClientWidth(); }
int TForm::ClientHeight() const { return window_->ClientHeight(); }

std::string TForm::Caption() const { return window_->Caption(); }
void TForm::SetCaption(const std::string& caption) { window_->SetCaption(caption); }

void TForm::SetColor(TColor color)
{
    color_ = color;
    canvas_.SetBackground(color);
    window_->Repaint();
}

bool TForm::Visible() const { return window_->Visible(); }

void TForm::Show()
{
    canvas_.Restore(color_);
    window_->Show(Font);
}

void TForm::Hide() { window_->Hide(); }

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
    window_->ReleasePicture();
}

void TForm::Repaint()
{
    canvas_.Restore(color_);
    if (const TNotifyEvent handler = OnPaint)
        RunHandler(this, [this, &handler] { handler(this); });
    canvas_.TakeChanged();
    window_->Repaint();
}
