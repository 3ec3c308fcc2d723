// Components and forms. A form's window has no Qt parent: its lifetime is the form's, and
// the form's lifetime is its owner's.
#include "platform/forms/form.h"

#include <QGuiApplication>

#include <algorithm>

#include "platform/forms/application.h"
#include "platform/forms/form_window.h"
#include "platform/forms/qt_bridge.h"

TComponent::TComponent(TComponent* Owner) : owner_(Owner)
{
    if (owner_ != nullptr)
        owner_->owned_.push_back(this);
}

TComponent::~TComponent()
{
    DestroyComponents();
    if (owner_ != nullptr) {
        auto& siblings = owner_->owned_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
}

void TComponent::DestroyComponents()
{
    // Unlinked before deletion, so a component's destructor never edits the list being walked.
    while (!owned_.empty()) {
        TComponent* component = owned_.back();
        owned_.pop_back();
        component->owner_ = nullptr;
        delete component;
    }
}

TForm::TForm(TComponent* Owner, int clientWidth, int clientHeight)
    : TComponent(Owner), window_(std::make_unique<FormWindow>(this, clientWidth, clientHeight))
{
    if (Application != nullptr)
        Application->RegisterForm(this);
}

TForm::~TForm()
{
    // Controls hold widgets inside the window and owned forms may still be on screen: both go
    // before the window does.
    DestroyComponents();
    if (Application != nullptr)
        Application->UnregisterForm(this);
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
    window_->setFont(ToQFont(Font));
    window_->show();
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))  // it has no stacking
        window_->raise();
    window_->activateWindow();
}

void TForm::Hide() { window_->hide(); }

void TForm::Close()
{
    // Called straight by the program as well as by the close box, so an error raised by the
    // handler travels to whoever called: the close box's dispatch, or the program's handler.
    TCloseAction action = caHide;
    if (const TCloseEvent handler = OnClose)
        handler(this, action);
    if (action == caNone)
        return;
    if (Application != nullptr && Application->MainForm() == this)
        Application->Terminate();
    else
        Hide();
}

void TForm::Repaint()
{
    if (const TNotifyEvent handler = OnPaint)
        RunHandler(this, [this, &handler] { handler(this); });
    canvas_.TakeChanged();
    window_->update();
}
