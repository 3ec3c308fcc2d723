#include <string>

#include "app/main_form.h"
#include "coord/coordinates.h"
#include "platform/forms/application.h"
#include "platform/forms/params.h"
#include "platform/runtime/checked.h"
#include "platform/runtime/text.h"
#include "view/window_opening.h"

TForm1* Form1 = nullptr;
TForm2* Form2 = nullptr;

void TForm1::FormCreate(TObject* /*Sender*/)
{
    SetLeft(0);
    SetTop(0);
    Form2 = nullptr;
}

// Start: the view from the command line, read afresh at every press; an absent or empty
// argument keeps its default. A conversion error ends Start before any window exists.
void TForm1::Button1Click(TObject* /*Sender*/)
{
    Extended XPosHi = DefaultXPosHi, XPosLo = 0;
    Extended YPosHi = DefaultYPosHi, YPosLo = 0;
    Extended XLen = DefaultLen, YLen = DefaultLen;
    if (!ParamStr(1).empty())
        DecimalToPair(ParamStr(1), XPosHi, XPosLo);
    if (!ParamStr(2).empty())
        DecimalToPair(ParamStr(2), YPosHi, YPosLo);
    if (!ParamStr(3).empty())
        XLen = StrToFloat(ParamStr(3));
    if (!ParamStr(4).empty())
        YLen = StrToFloat(ParamStr(4));

    OpenLinkedWindow(Form2, this, [&](TForm2& window) {
        window.InitView(TPictureSettings::StartLim, TPictureSettings::StartPrec,
                        CheckedAdd(Left(), kOpeningOffset), CheckedAdd(Top(), kOpeningOffset),
                        XPosHi, XPosLo, YPosHi, YPosLo, XLen, YLen);
    });
}

void TForm1::Button2Click(TObject* /*Sender*/) { Close(); }

// Closes the chain of the last Start window; the application then ends.
void TForm1::FormClose(TObject* /*Sender*/, TCloseAction& /*Action*/)
{
    if (Form2 != nullptr) {
        Form2->CloseChain();
        Form2 = nullptr;
    }
}
