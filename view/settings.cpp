#include "view/Zephrane10.h"

#include "compute/pixel_count.h"
#include "coord/coordinates.h"
#include "platform/runtime/text.h"

void TForm2::InitView(int32_t Lim, int32_t Prec, int32_t Left, int32_t Top, Extended XPosHi,
                      Extended XPosLo, Extended YPosHi, Extended YPosLo, Extended XLen,
                      Extended YLen)
{
    Child = nullptr;
    Closing = false;
    SetLeft(Left);
    SetTop(Top);
    this->XPosHi = XPosHi;
    this->XPosLo = XPosLo;
    this->YPosHi = YPosHi;
    this->YPosLo = YPosLo;
    this->XLen = XLen;
    this->YLen = YLen;
    ApplySettings(Lim, Prec);
}

// Each step may raise; whatever the steps before stored stays stored.
void TForm2::ApplySettings(int32_t Lim, int32_t Prec)
{
    Ahead.Drop();
    this->Lim = Lim < 1 ? 1 : Lim > MaxLim ? MaxLim : Lim;
    this->Prec = Prec < MinPrec ? MinPrec : Prec > MaxPrec ? MaxPrec : Prec;

    Extended a = Divide(XLen, 400);
    Extended b = Divide(YLen, 400);
    Step = b >= a ? b : a;
    if (Step == 0)
        return;  // nothing to draw: the window keeps its caption and visibility

    // A quotient beyond the Extended range overflows before it reaches the truncation.
    PixW = TruncToInt32(Divide(XLen, Step));
    PixH = TruncToInt32(Divide(YLen, Step));

    Cache.Fill(-1);
    Ahead.Start(PixelInputs(Uses150Bits(this->Prec)));
    TDropJobOnError dropOnError(Ahead);

    int32_t places = CeilToInt32(-Log10(Step));
    std::string xText = PairToDecimal(places, XPosHi, XPosLo);
    std::string yText = PairToDecimal(places, YPosHi, YPosLo);
    SetCaption(Format("Lim:%d Prec:%d P(%s,%s) Len(%.4e,%.4e)",
                      {this->Lim, this->Prec, xText, yText, XLen, YLen}));
    Show();
    Repaint();
}

void TForm2::CloseChain()
{
    Close();
    if (Child != nullptr) {
        Child->CloseChain();
        Child = nullptr;
    }
}

void TForm2::FormClose(TObject* /*Sender*/, TCloseAction& /*Action*/)
{
    Closing = true;  // every pass of this window stops at its next check
    Ahead.Drop();
    if (passesRunning_ == 0)
        ReleaseMemoryWhenClosed();
}
