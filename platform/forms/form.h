// Forms, controls and their events: the small class library the program is written against,
// after the names it expects. Qt stays behind these classes; nothing here includes it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/canvas.h"
#include "platform/forms/colors.h"

class TObject {
public:
    virtual ~TObject() = default;
};

// Owns the components created with it as owner and destroys them with itself.
class TComponent : public TObject {
public:
    explicit TComponent(TComponent* Owner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;
    TComponent* Owner() const { return owner_; }

protected:
    // Destroys the owned components now, newest first, rather than after the derived
    // destructor has run (a form must drop its controls before its window).
    void DestroyComponents();

private:
    TComponent* owner_;
    std::vector<TComponent*> owned_;
};

enum TMouseButton { mbLeft, mbRight, mbMiddle };
enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum TFontCharset { DEFAULT_CHARSET = 1, SHIFTJIS_CHARSET = 128 };
enum TShiftFlag : unsigned { ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32 };

class TShiftState {
public:
    TShiftState(unsigned bits = 0) : bits_(bits) {}
    bool Contains(TShiftFlag flag) const { return (bits_ & flag) != 0; }
    unsigned Bits() const { return bits_; }

private:
    unsigned bits_;
};

// Virtual-key codes the program reads.
constexpr uint16_t VK_RETURN = 13, VK_ESCAPE = 27, VK_LEFT = 37, VK_UP = 38, VK_RIGHT = 39,
                   VK_DOWN = 40;

struct TFont {
    std::string Name = "ＭＳ ゴシック";  // falls back to a Japanese fixed-pitch Gothic face
    TFontCharset Charset = SHIFTJIS_CHARSET;
    int Height = 13;  // character height in pixels
    bool Bold = false;
    TColor Color = clWindowText;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;
using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TKeyEvent = std::function<void(TObject* Sender, uint16_t& Key, TShiftState Shift)>;
using TMouseEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;

class FormWindow;  // the Qt window behind a form
class TControl;

// A top-level window with a fixed dialog border and a fixed client area. Created hidden.
class TForm : public TComponent {
public:
    explicit TForm(TComponent* Owner, int clientWidth = 400, int clientHeight = 400);
    ~TForm() override;

    int Left() const;
    void SetLeft(int left);  // outer top-left corner on the screen
    int Top() const;
    void SetTop(int top);
    int ClientWidth() const;
    int ClientHeight() const;
    std::string Caption() const;
    void SetCaption(const std::string& caption);
    TColor Color() const { return color_; }
    void SetColor(TColor color);  // also the background of the canvas until drawn on
    TFont Font;

    bool Visible() const;
    void Show();     // make visible and bring to the front
    void Hide();
    void Close();    // run OnClose; caHide hides, caFree on the main form ends the application
    void Repaint();  // run OnPaint now, then show the canvas
    TCanvas* Canvas() { return &canvas_; }

    TNotifyEvent OnCreate;
    TNotifyEvent OnPaint;
    TCloseEvent OnClose;
    TKeyEvent OnKeyDown;
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;

    FormWindow* Window() const { return window_.get(); }  // for the platform and its tests

private:
    friend class TControl;
    TCanvas canvas_;
    TColor color_ = clBtnFace;
    std::unique_ptr<FormWindow> window_;
};

class ControlWidget;  // the Qt widget behind a control

// A child control on a form: position and size in client pixels, caption, font.
class TControl : public TComponent {
public:
    explicit TControl(TComponent* Owner);
    ~TControl() override;

    void SetParent(TForm* parent);
    TForm* Parent() const { return parent_; }
    void SetBounds(int left, int top, int width, int height);
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    std::string Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    TFont Font() const { return font_; }
    void SetFont(const TFont& font);

protected:
    virtual std::unique_ptr<ControlWidget> MakeWidget(FormWindow* parent) = 0;
    ControlWidget* Widget() const { return widget_.get(); }

private:
    void ApplyAll();

    TForm* parent_ = nullptr;
    std::unique_ptr<ControlWidget> widget_;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    std::string caption_;
    TFont font_;
};

// Static text. With AutoSize (the default) it sizes itself to its caption.
class TLabel : public TControl {
public:
    explicit TLabel(TComponent* Owner);
    bool AutoSize = true;

protected:
    std::unique_ptr<ControlWidget> MakeWidget(FormWindow* parent) override;
};

// A push button. Enter presses the focused button, or the Default one when no button has the
// focus; Esc presses the Cancel one. TabOrder follows creation order.
class TButton : public TControl {
public:
    explicit TButton(TComponent* Owner);
    bool Default = false;
    bool Cancel = false;
    TNotifyEvent OnClick;
    void Click();        // as a press of the button: runs OnClick
    void SetFocus();
    bool Focused() const;

protected:
    std::unique_ptr<ControlWidget> MakeWidget(FormWindow* parent) override;
};
