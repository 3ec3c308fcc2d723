#include "platform/forms/qt/form_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QShowEvent>
#include <QRegion>
#include <QtMath>

#include <malloc.h>

#include "platform/forms/button.h"
#include "platform/forms/control.h"
#include "platform/forms/handler.h"
#include "platform/forms/memory_reserve.h"
#include "platform/forms/qt/button_push.h"
#include "platform/forms/qt/key_codes.h"
#include "platform/forms/qt/label_text.h"
#include "platform/forms/qt/qt_bridge.h"
#include "platform/forms/qt/window_system.h"

namespace {

// Title and close box only: no minimise or maximise box; the fixed size makes it unresizable.
constexpr Qt::WindowFlags kDialogBorder = Qt::Window | Qt::CustomizeWindowHint |
    Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;

QPoint ClientPoint(const QMouseEvent* event)
{
    const QPointF p = event->position();
    return QPoint(qFloor(p.x()), qFloor(p.y()));
}

}  // namespace

// Qt's widgets do not survive an allocation failing halfway through their making: the room a
// window takes, with the copy of its picture kept for the screen, is made sure of first.
constexpr std::size_t kRoomForAWindow = std::size_t{2} << 20;

std::unique_ptr<FormPeer> MakeFormPeer(TForm* form, int clientWidth, int clientHeight)
{
    RequireFreeMemory(kRoomForAWindow);
    return std::make_unique<FormWindow>(form, clientWidth, clientHeight);
}

FormWindow::FormWindow(TForm* form, int clientWidth, int clientHeight)
    : QWidget(nullptr, kDialogBorder), form_(form)
{
    setFixedSize(clientWidth, clientHeight);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);  // moves arrive with no button held too
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_QuitOnClose, false);
}

// Controls may outlive the form they stand on: each takes its widget back, so Qt never deletes
// a widget that a control still holds. The window hides first, as Qt's own destructor would
// before its children go, so no focus moves among widgets that are going.
FormWindow::~FormWindow()
{
    if (isVisible())
        hide();
    const QObjectList children = this->children();
    for (QObject* child : children)
        if (auto* peer = dynamic_cast<ControlPeer*>(child))
            peer->Control()->SetParent(nullptr);
}

std::string FormWindow::Caption() const { return FromQString(windowTitle()); }

void FormWindow::SetCaption(const std::string& caption) { setWindowTitle(ToQString(caption)); }

void FormWindow::Show(const TFont& font)
{
    setFont(ToQFont(font));
    show();
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))  // it has no stacking
        raise();
    activateWindow();
}

std::unique_ptr<ControlPeer> FormWindow::MakeLabel(TLabel* label)
{
    return std::make_unique<LabelText>(this, label);
}

std::unique_ptr<ButtonPeer> FormWindow::MakeButton(TButton* button)
{
    return std::make_unique<ButtonPush>(this, button);
}

TButton* FormWindow::DialogButtonFor(uint16_t vk) const
{
    if (vk == VK_RETURN)
        if (const auto* focused = dynamic_cast<const ButtonPush*>(focusWidget()))
            return focused->Button();
    for (QObject* child : children()) {
        const auto* push = dynamic_cast<const ButtonPush*>(child);
        if (push == nullptr || !push->isEnabled() || !push->isVisibleTo(this))
            continue;
        TButton* button = push->Button();
        if (vk == VK_RETURN ? button->Default : button->Cancel)
            return button;
    }
    return nullptr;
}

void FormWindow::ReleasePicture()
{
    // Not at once: a form is closed before it is hidden.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!isVisible() && testAttribute(Qt::WA_WState_Created))
                destroy();
            // What the form gave back lies amid the heap, where free() keeps it: hand its
            // pages to the system.
            malloc_trim(0);
        },
        Qt::QueuedConnection);
}

// Styles that frame a default button frame the Default one. Qt's own default-button keys act
// only in dialogs, so Enter still presses whatever DialogButtonFor answers.
void FormWindow::showEvent(QShowEvent* event)
{
    for (QObject* child : children())
        if (auto* push = dynamic_cast<ButtonPush*>(child))
            push->setDefault(push->Button()->Default);
    QWidget::showEvent(event);
}

// Only copies the retained canvas; what lies beyond it (a client area above 400 x 400)
// shows the form's colour.
void FormWindow::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QImage canvas(reinterpret_cast<const uchar*>(form_->Canvas()->Bits()), TCanvas::Width,
                        TCanvas::Height, TCanvas::Width * int(sizeof(uint32_t)),
                        QImage::Format_RGB32);
    const QRect dirty = event->rect();
    const QRect onCanvas = form_->Canvas()->Released() ? QRect() : dirty & canvas.rect();
    if (!onCanvas.isEmpty())
        painter.drawImage(onCanvas.topLeft(), canvas, onCanvas);
    const QRegion beyond = QRegion(dirty) - QRegion(onCanvas);
    for (const QRect& rect : beyond)
        painter.fillRect(rect, ToQColor(form_->Color()));
}

// Input can still be queued for a window when it is hidden; a hidden window takes none, as
// no window system sends input to a window that is not shown.
void FormWindow::keyPressEvent(QKeyEvent* event)
{
    if (!isVisible())
        return;
    const uint16_t vk = VirtualKeyFromQtKey(event->key());
    if (vk == VK_RETURN || vk == VK_ESCAPE) {
        if (TButton* button = DialogButtonFor(vk)) {
            button->Click();
            return;
        }
    }
    const TKeyEvent handler = form_->OnKeyDown;
    if (!handler)
        return;
    uint16_t key = vk;
    const TShiftState shift = ShiftStateFromQt(event->modifiers());
    TForm* form = form_;
    RunHandler(form, [&] { handler(form, key, shift); });
}

void FormWindow::DeliverButtonEvent(QMouseEvent* event, TMouseEvent handler)
{
    TMouseButton button;
    if (!isVisible() || !handler || !MouseButtonFromQt(event->button(), button))
        return;
    const QPoint p = ClientPoint(event);
    const TShiftState shift = ShiftStateFromQt(event->modifiers(), event->buttons());
    TForm* form = form_;
    RunHandler(form, [&] { handler(form, button, shift, p.x(), p.y()); });
}

void FormWindow::mousePressEvent(QMouseEvent* event)
{
    DeliverButtonEvent(event, form_->OnMouseDown);
}

// A second press in quick succession is still a press to the program.
void FormWindow::mouseDoubleClickEvent(QMouseEvent* event)
{
    DeliverButtonEvent(event, form_->OnMouseDown);
}

void FormWindow::mouseReleaseEvent(QMouseEvent* event)
{
    DeliverButtonEvent(event, form_->OnMouseUp);
}

void FormWindow::mouseMoveEvent(QMouseEvent* event)
{
    const TMouseMoveEvent handler = form_->OnMouseMove;
    if (!isVisible() || !handler)
        return;
    const QPoint p = ClientPoint(event);
    const TShiftState shift = ShiftStateFromQt(event->modifiers(), event->buttons());
    TForm* form = form_;
    RunHandler(form, [&] { handler(form, shift, p.x(), p.y()); });
}

// The close box asks the form; Qt's own close never happens, the form decides whether to hide.
void FormWindow::closeEvent(QCloseEvent* event)
{
    event->ignore();
    TForm* form = form_;
    RunHandler(form, [form] { form->Close(); });
}
