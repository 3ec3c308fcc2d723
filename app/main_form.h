// The main form: the instructions, the command line, and Start and Exit.
#pragma once

#include "platform/forms/button.h"
#include "platform/forms/form.h"
#include "platform/forms/label.h"
#include "view/drawing_window.h"

class TForm1 : public TForm {
public:
    explicit TForm1(TComponent* Owner);

    TLabel* Label1;
    TLabel* Label2;
    TLabel* Label3;
    TLabel* Label4;
    TLabel* Label5;
    TLabel* Label6;
    TLabel* Label7;
    TLabel* Label8;
    TLabel* Label9;
    TLabel* Label10;
    TLabel* Label11;
    TLabel* Label12;
    TLabel* Label13;
    TLabel* Label14;
    TButton* Button1;
    TButton* Button2;

    void FormCreate(TObject* Sender);
    void Button1Click(TObject* Sender);
    void Button2Click(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
};

extern TForm1* Form1;
extern TForm2* Form2;  // the drawing window Start opened last; empty at start

// The default view: plain Extended constants, not converted text.
constexpr Extended DefaultXPosHi = -0.5L;
constexpr Extended DefaultYPosHi = -1.2L;  // significand 999999999999999A
constexpr Extended DefaultLen = 2.4L;      // significand 999999999999999A
