// A drawing window's settings and lifetime: its view, ApplySettings (caption, picture size,
// a new picture), and closing along the chain of windows it opened.
#include "view/drawing_window.h"

#include "compute/pixel_count.h"
#include "coord/coordinates.h"
#include "platform/runtime/text.h"
#include "view/out_of_memory.h"

void TForm2::InitView(int32_t Lim, int32_t Prec, int32_t Left, int32_t Top, Extended XPosHi,
                      Extended XPosLo, Extended YPosHi, Extended YPosLo, Extended XLen,
                      Extended YLen)
{
    Child = nullptr;
    Closing = false;
    SetLeft(Left);
    SetTop(Top);
    TPictureSettings view = settings_;
    view.XPosHi = XPosHi;
    view.XPosLo = XPosLo;
    view.YPosHi = YPosHi;
    view.YPosLo = YPosLo;
    view.XLen = XLen;
    view.YLen = YLen;
    ChangeSettings(view, Lim, Prec);
}

void TForm2::ApplySettings(int32_t Lim, int32_t Prec) { ChangeSettings(settings_, Lim, Prec); }

// The new settings are worked out in `next`, with the memory they need, and become the
// window's before its pass. Each step may raise: the steps before it stay the window's. When
// memory runs out, the window keeps its settings and its picture; only the cache, which a
// pass refills, may have been cleared.
void TForm2::ChangeSettings(TPictureSettings next, int32_t Lim, int32_t Prec)
{
    Ahead.Drop();              // the old picture's workers stop, whatever comes next
    TJobScope workers(Ahead);  // settings that fail on the way leave them idle
    bool drawn = false;
    RollBackIfOutOfMemory(
        [&] {
            next.Lim = ClampLim(Lim);
            next.Prec = ClampPrec(Prec);

            const Extended a = Divide(next.XLen, TPictureSettings::ClientSize);
            const Extended b = Divide(next.YLen, TPictureSettings::ClientSize);
            next.Step = b >= a ? b : a;
            if (next.Step == 0)
                return;  // nothing to draw: the window keeps its caption and visibility

            // A quotient beyond the Extended range overflows before it reaches the truncation.
            next.PixW = TruncToInt32(Divide(next.XLen, next.Step));
            next.PixH = TruncToInt32(Divide(next.YLen, next.Step));

            Cache.Fill(-1);
            workers.Start(TPixelInputs(next, Uses150Bits(next.Prec)));

            const int32_t places = CeilToInt32(-Log10(next.Step));
            const std::string xText = PairToDecimal(places, next.XPosHi, next.XPosLo);
            const std::string yText = PairToDecimal(places, next.YPosHi, next.YPosLo);
            SetCaption(Format(
                "Lim:%d Prec:%d P(%s,%s) Len(%.4e,%.4e)",
                {next.Lim, next.Prec, xText, yText, Extended(next.XLen), Extended(next.YLen)}));
            Show();
            drawn = true;
        },
        [&] { settings_ = next; }, [] {});
    if (drawn)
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
    GiveBackMemoryWhenClosed();
}
