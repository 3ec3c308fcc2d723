// A form: a top-level window of the program with its canvas, its font and its handlers.
// The window system stays behind this class (peers.h); nothing here includes it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/forms/canvas.h"
#include "platform/forms/component.h"
#include "platform/forms/events.h"
#include "platform/forms/font.h"
#include "platform/runtime/colour.h"

class FormPeer;  // the window behind a form

// A top-level window with a fixed dialog border and a fixed client area. Created hidden.
class TForm : public TComponent {
public:
    explicit TForm(TComponent* Owner, int clientWidth = TCanvas::Width,
                   int clientHeight = TCanvas::Height);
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
    void Show();  // make visible and bring to the front
    void Hide();
    // Runs OnClose; unless that sets caNone, the application's main form then ends the
    // application, whichever other action was set, and any other form hides.
    void Close();
    void Repaint();  // run OnPaint now, then show the canvas
    TCanvas* Canvas() { return &canvas_; }
    // For a form that is closed for good: gives back the memory of its canvas, and of the
    // window system's copy of it once the form is hidden. Showing or repainting the form
    // again gives it a fresh canvas of its colour.
    void ReleasePicture();

    TNotifyEvent OnCreate;
    TNotifyEvent OnPaint;
    TCloseEvent OnClose;
    TKeyEvent OnKeyDown;
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;

    FormPeer* Peer() const { return window_.get(); }  // for the platform and its tests
    // Set by the application on its main form: closing that form then ends the application
    // instead of hiding the form.
    void SetEndsApplication(std::function<void()> endApplication);

private:
    TCanvas canvas_;
    TColor color_ = clBtnFace;
    std::unique_ptr<FormPeer> window_;
    std::function<void()> endApplication_;
};
