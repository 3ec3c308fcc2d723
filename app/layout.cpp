// The main form's stored layout: its properties and controls in creation order.
#include "app/main_form.h"

namespace {

// Red is the low byte and blue the high one: 224 * 65536 + 255 * 256 + 255 = 14745599.
constexpr TColor kPaleYellow = 14745599;  // red 255, green 255, blue 224

TFont MainFont(int height, bool bold, TColor color)
{
    return TFont{.Height = height, .Bold = bold, .Color = color};
}

TLabel* MakeLabel(TForm* form, int left, int top, int width, int height, const TFont& font,
                  const std::string& caption)
{
    auto* label = new TLabel(form);
    label->SetParent(form);
    label->SetBounds(left, top, width, height);
    label->SetFont(font);
    label->SetCaption(caption);
    return label;
}

TButton* MakeButton(TForm* form, int left, int top, const std::string& caption)
{
    auto* button = new TButton(form);
    button->SetParent(form);
    // Both buttons share this size, so a caller picks only the corner: lefts 44 and 232 give spans
    // 44 to 169 and 232 to 357, 63 pixels apart.
    button->SetBounds(left, top, 125, 45);
    button->SetFont(MainFont(16, false, clWindowText));
    button->SetCaption(caption);
    return button;
}

}  // namespace

// The control pointers have no value until they are assigned here, so any line that uses one, such
// as setting Default, must come after its creation.
TForm1::TForm1(TComponent* Owner) : TForm(Owner)
{
    SetCaption("ゼフレーン");
    // This position holds only until OnCreate fires, because FormCreate then sets left and top to
    // 0.
    SetLeft(188);
    SetTop(174);
    SetColor(kPaleYellow);
    Font = MainFont(13, false, clWindowText);

    const TFont heading = MainFont(16, true, clBlack);
    const TFont text = MainFont(13, false, clWindowText);
    const TFont black = MainFont(13, false, clBlack);
    const TFont note = MainFont(13, false, clRed);
    Label1 = MakeLabel(this, -8, 8, 103, 16, heading, "【操作方法】");
    Label2 = MakeLabel(this, 8, 32, 364, 13, text,
                       "・開始ボタンを押すと、新ウインドウが開かれ描画されます。");
    Label3 = MakeLabel(this, 8, 56, 208, 13, text, "・ドラッグして範囲を指定すると、");
    // Continues the sentence of Label3, hence a step of 16 pixels instead of 24 and a leading
    // full-width space in place of the bullet.
    Label4 = MakeLabel(this, 8, 72, 338, 13, text,
                       "\u3000新ウインドウが開かれ、指定範囲が拡大表示されます。");
    Label5 = MakeLabel(this, 8, 96, 391, 13, text,
                       "・↑キーを押すと、収束判定繰返上限を10倍にして再描画されます");
    Label6 = MakeLabel(this, 8, 120, 392, 13, black,
                       "・↓キーを押すと、収束判定繰返上限を1/10にして再描画されます");
    Label7 = MakeLabel(this, 8, 144, 387, 13, black,
                       "・→キーを押すと、有効桁数150bitsで計算して再描画されます。");
    Label8 = MakeLabel(this, 8, 168, 387, 13, black,
                       "・←キーを押すと、有効桁数 64bitsで計算して再描画されます。");
    Label9 = MakeLabel(this, 8, 192, 386, 13, black,
                       "・Enterキーを押すと、再描画されます（再計算せずに瞬時に）。");
    Label10 = MakeLabel(this, 8, 216, 364, 13, black,
                        "・画面右上のボックスを押すと、そのウインドウが閉じます。");
    Label11 = MakeLabel(this, 8, 240, 390, 13, black,
                        "・ＥＳＣキーを押すと、フォーカスがいるウインドウが閉じます。");
    Label12 = MakeLabel(this, 16, 264, 333, 13, note,
                        "[注] これらの操作は、描画処理中であっても行えます。");
    Label13 = MakeLabel(this, -8, 296, 205, 16, heading, "【コマンドラインの書式】");
    // The argument order must match Button1Click, which reads ParamStr(1) to ParamStr(4) as X, Y,
    // X length and Y length.
    Label14 =
        MakeLabel(this, 8, 320, 364, 13, text, " Zephrane  [ XPos  [ YPos  [ XLen  [ YLen ]]]]");

    Button1 = MakeButton(this, 44, 348, "開始");
    Button1->Default = true;
    Button1->OnClick = [this](TObject* Sender) { Button1Click(Sender); };
    Button2 = MakeButton(this, 232, 348, "終了");
    // Esc acts as a click on this button, so it reaches Close through Button2Click.
    Button2->Cancel = true;
    Button2->OnClick = [this](TObject* Sender) { Button2Click(Sender); };

    // Set inside the constructor, so FormCreate runs only if the event is raised after
    // construction. The lambdas hold the bare form pointer and must not outlive it.
    OnCreate = [this](TObject* Sender) { FormCreate(Sender); };
    OnClose = [this](TObject* Sender, TCloseAction& Action) { FormClose(Sender, Action); };
}
