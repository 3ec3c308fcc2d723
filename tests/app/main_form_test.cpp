/*
 * Checks the main form's layout, how its start button reads the command line, and which windows
 * closing it takes down. Each test gets a new TForm1 from SetUp; Start sets the arguments and
 * clicks the button, and the window that opens is reached through the global Form2. Errors raised
 * by the click arrive at Application->OnException, where the fixture records their type and
 * message for comparison. Parameters, hook and Form2 are shared by the whole process, so TearDown
 * resets them before the next test.
 */
#include <gtest/gtest.h>

#include <cstring>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "app/main_form.h"
#include "coord/coordinates.h"
#include "platform/forms/application.h"
#include "platform/runtime/errors.h"
#include "tests/support/set_params.h"
#include "tests/support/synthetic_input.h"

namespace {

class MainFormTest : public testing::Test {
protected:
    void SetUp() override
    {
        owner_ = std::make_unique<TComponent>(nullptr);
        Application->OnException = [this](TObject*, const Exception& e) {
            // typeid through the reference gives the error's actual class. The type_info lives as
            // long as the program, so its address stays valid after the exception is gone.
            errors.push_back(&typeid(e));
            messages.push_back(e.Message());
        };
        form = new TForm1(owner_.get());
        form->FormCreate(form);
    }

    void TearDown() override
    {
        // The hook captures this fixture and must not outlive it.
        Application->OnException = nullptr;
        SetParams({"Zephrane"});
        owner_.reset();
        // The next test must start without a current window; FormProperties checks for exactly
        // that.
        Form2 = nullptr;
    }

    void Start(std::vector<std::string> arguments)
    {
        // The program's name takes the first place, as in argv, so the caller's first argument is
        // XPos.
        arguments.insert(arguments.begin(), "Zephrane");
        SetParams(arguments);
        form->Button1->Click();
    }

    TForm1* form = nullptr;
    std::vector<const std::type_info*> errors;
    std::vector<std::string> messages;

private:
    std::unique_ptr<TComponent> owner_;
};

// What one label should look like; number counts from 1 and picks the label at index number - 1.
struct LabelCase {
    int number;
    int left, top, height;
    bool bold;
    TColor color;
    const char* caption;
};

// Rows 1 and 13 are the headings, bold, 16 high and at left -8; the other rows are 13 high and not
// bold.
const LabelCase kLabels[] = {
    {1, -8, 8, 16, true, clBlack, "【操作方法】"},
    {2, 8, 32, 13, false, clWindowText, "・開始ボタンを押すと、新ウインドウが開かれ描画されます。"},
    {3, 8, 56, 13, false, clWindowText, "・ドラッグして範囲を指定すると、"},
    {4, 8, 72, 13, false, clWindowText,
     "\xE3\x80\x80新ウインドウが開かれ、指定範囲が拡大表示されます。"},
    {5, 8, 96, 13, false, clWindowText,
     "・↑キーを押すと、収束判定繰返上限を10倍にして再描画されます"},
    {6, 8, 120, 13, false, clBlack, "・↓キーを押すと、収束判定繰返上限を1/10にして再描画されます"},
    {7, 8, 144, 13, false, clBlack, "・→キーを押すと、有効桁数150bitsで計算して再描画されます。"},
    {8, 8, 168, 13, false, clBlack, "・←キーを押すと、有効桁数 64bitsで計算して再描画されます。"},
    {9, 8, 192, 13, false, clBlack, "・Enterキーを押すと、再描画されます（再計算せずに瞬時に）。"},
    {10, 8, 216, 13, false, clBlack, "・画面右上のボックスを押すと、そのウインドウが閉じます。"},
    {11, 8, 240, 13, false, clBlack,
     "・ＥＳＣキーを押すと、フォーカスがいるウインドウが閉じます。"},
    {12, 16, 264, 13, false, clRed, "[注] これらの操作は、描画処理中であっても行えます。"},
    {13, -8, 296, 16, true, clBlack, "【コマンドラインの書式】"},
    {14, 8, 320, 13, false, clWindowText, " Zephrane  [ XPos  [ YPos  [ XLen  [ YLen ]]]]"},
};

TEST_F(MainFormTest, FormProperties)
{
    EXPECT_EQ(form->Caption(), "ゼフレーン");
    // The same colour as one number and as channels: 255 + 256 * 255 + 65536 * 224 = 14745599.
    EXPECT_EQ(form->Color(), 14745599);
    EXPECT_EQ(form->Color(), RGB(255, 255, 224));
    EXPECT_EQ(form->ClientWidth(), 400);
    EXPECT_EQ(form->ClientHeight(), 400);
    EXPECT_EQ(form->Left(), 0);
    EXPECT_EQ(form->Top(), 0);
    EXPECT_EQ(form->Font.Height, 13);
    EXPECT_EQ(form->Font.Charset, SHIFTJIS_CHARSET);
    EXPECT_EQ(Form2, nullptr);
}

TEST_F(MainFormTest, LabelsInCreationOrder)
{
    // The order must follow the label numbers, because the table's number is used as the index.
    TLabel* labels[] = {form->Label1,  form->Label2,  form->Label3,  form->Label4, form->Label5,
                        form->Label6,  form->Label7,  form->Label8,  form->Label9, form->Label10,
                        form->Label11, form->Label12, form->Label13, form->Label14};
    for (const LabelCase& c : kLabels) {
        SCOPED_TRACE(c.number);
        TLabel* label = labels[c.number - 1];
        EXPECT_EQ(label->Left(), c.left);
        EXPECT_EQ(label->Top(), c.top);
        EXPECT_EQ(label->Caption(), c.caption);
        EXPECT_EQ(label->Font().Name, "ＭＳ ゴシック");
        EXPECT_EQ(label->Font().Charset, SHIFTJIS_CHARSET);
        EXPECT_EQ(label->Font().Height, c.height);
        EXPECT_EQ(label->Font().Bold, c.bold);
        EXPECT_EQ(label->Font().Color, c.color);
    }
}

TEST_F(MainFormTest, Buttons)
{
    // Default and Cancel are what let Enter and Esc press these buttons in the last test.
    struct {
        TButton* button;
        int left;
        const char* caption;
        bool isDefault, isCancel;
    } buttons[] = {
        {form->Button1, 44, "開始", true, false},
        {form->Button2, 232, "終了", false, true},
    };
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.caption);
        EXPECT_EQ(b.button->Left(), b.left);
        EXPECT_EQ(b.button->Top(), 348);
        EXPECT_EQ(b.button->Width(), 125);
        EXPECT_EQ(b.button->Height(), 45);
        EXPECT_EQ(b.button->Caption(), b.caption);
        EXPECT_EQ(b.button->Font().Height, 16);
        EXPECT_EQ(b.button->Default, b.isDefault);
        EXPECT_EQ(b.button->Cancel, b.isCancel);
    }
}

TEST_F(MainFormTest, StartWithoutArgumentsOpensTheDefaultView)
{
    Start({});
    ASSERT_TRUE(errors.empty());
    ASSERT_NE(Form2, nullptr);
    EXPECT_EQ(Form2->Settings().XPosHi, -0.5L);
    EXPECT_EQ(Form2->Settings().XPosLo, 0);
    // The L suffix matters: -1.2 has no exact binary form, so the double -1.2 differs from the
    // Extended constant and the comparison would fail.
    EXPECT_EQ(Form2->Settings().YPosHi, -1.2L);
    EXPECT_EQ(Form2->Settings().YPosLo, 0);
    EXPECT_EQ(Form2->Settings().XLen, 2.4L);
    EXPECT_EQ(Form2->Settings().YLen, 2.4L);
    EXPECT_EQ(Form2->Settings().Lim, 1000);
    EXPECT_EQ(Form2->Settings().Prec, 64);
    EXPECT_EQ(Form2->Left(), 20);
    EXPECT_EQ(Form2->Top(), 20);
    EXPECT_EQ(Form2->Caption(), "Lim:1000 Prec:64 P(-0.500,-1.200) Len(2.400E+000,2.400E+000)");
    EXPECT_EQ(Form2->Cache[0][0], 12058440);  // the first pass ended before Start returned
}

TEST_F(MainFormTest, DefaultsAreConstantsNotConvertedText)
{
    Extended hi, lo;
    DecimalToPair("-1.2", hi, lo);
    // Converting the text "-1.2" gives another high part than the constant, so replacing the
    // constant by a conversion would change the default view.
    EXPECT_NE(hi, DefaultYPosHi);
    uint64_t significand;
    Extended y = DefaultYPosHi;
    // The first eight bytes of an x87 Extended are its significand; sign and exponent follow. For
    // 1.2 the pattern 9999... continues past 64 bits and rounds up, hence the final A.
    std::memcpy(&significand, &y, sizeof significand);
    EXPECT_EQ(significand, 0x999999999999999AULL);
}

TEST_F(MainFormTest, ArgumentsAreReadOneByOne)
{
    Start({"0", "0"});
    ASSERT_NE(Form2, nullptr);
    EXPECT_EQ(Form2->Settings().XPosHi, 0);
    EXPECT_EQ(Form2->Settings().YPosHi, 0);
    EXPECT_EQ(Form2->Settings().XPosLo, 0);
    // Only two arguments were given, so the lengths keep their defaults.
    EXPECT_EQ(Form2->Settings().XLen, 2.4L);

    // An empty argument counts as not given: XPos and XLen fall back to -0.5 and 2.4, while the
    // second and fourth arguments are still read.
    Start({"", "0.5", "", "1.2"});
    EXPECT_EQ(Form2->Settings().XPosHi, -0.5L);
    EXPECT_EQ(Form2->Settings().YPosHi, 0.5L);
    EXPECT_EQ(Form2->Settings().XLen, 2.4L);
    EXPECT_EQ(Form2->Settings().YLen, 1.2L);
    EXPECT_TRUE(errors.empty());
}

TEST_F(MainFormTest, ConversionErrorsStopStartBeforeAnyWindow)
{
    // Lengths are converted as floating-point and quoted whole. Positions are read in pieces as
    // integers, so the message quotes only the piece that failed: nothing for ".5", "1.2" for
    // "1.2.3".
    struct {
        std::vector<std::string> arguments;
        const char* message;
    } cases[] = {
        {{"0", "0", "abc"}, "'abc' は浮動小数点数ではありません"},
        {{".5"}, "'' は整数ではありません"},
        {{"0", "1.2.3"}, "'1.2' は整数ではありません"},
        {{"0", "0", "1", "1e99999"}, "'1e99999' は浮動小数点数ではありません"},
    };
    // A successful start comes first, so that Form2 points to a real window and the loop can tell
    // that a failed start leaves it alone.
    Start({"5", "5", "1", "1"});
    TForm2* previous = Form2;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // Emptied for each case, so that the count of one below belongs to this start alone.
        errors.clear();
        messages.clear();
        Start(c.arguments);
        // Stops the test here if nothing was recorded, since the next lines read element 0.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(*errors[0], typeid(EConvertError));
        EXPECT_EQ(messages[0], c.message);
        EXPECT_EQ(Form2, previous);
    }
}

TEST_F(MainFormTest, StartTwiceThenCloseClosesOnlyTheSecondChain)
{
    Start({"5", "5", "1", "1"});
    TForm2* first = Form2;
    Start({"5", "5", "1", "1"});
    TForm2* second = Form2;
    // A second start opens a new window instead of reusing the first; both appear at the same
    // place.
    ASSERT_NE(first, second);
    EXPECT_EQ(first->Left(), second->Left());
    EXPECT_EQ(first->Top(), second->Top());
    // A drag from (0, 0) to (100, 100) opens the zoom window as second's Child. The button is in
    // the shift state on the way down and no longer there on release.
    second->FormMouseDown(second, mbLeft, TShiftState(ssLeft), 0, 0);
    second->FormMouseUp(second, mbLeft, TShiftState(), 100, 100);
    TForm2* zoom = second->Child;
    ASSERT_NE(zoom, nullptr);

    TCloseAction action = caHide;
    form->FormClose(form, action);
    // Form2 held the second window, so closing takes that one and its zoom. The first window had
    // been replaced in Form2 and stays open.
    EXPECT_EQ(Form2, nullptr);
    EXPECT_FALSE(second->Visible());
    EXPECT_FALSE(zoom->Visible());
    EXPECT_TRUE(zoom->Closing);
    EXPECT_TRUE(first->Visible());
    EXPECT_FALSE(first->Closing);
}

TEST_F(MainFormTest, EnterPressesStartAndEscPressesExit)
{
    // Sets the parameters without Start, because here the click has to come from the keyboard.
    SetParams({"Zephrane", "5", "5", "1", "1"});
    form->Show();
    // The key is posted to the form and handled in ProcessMessages, where Enter presses Button1,
    // the Default button.
    PostKeyDown(form, VK_RETURN);
    Application->ProcessMessages();
    ASSERT_NE(Form2, nullptr);
    // Kept because Form2 is null after Esc, and the window's visibility is still to be checked.
    TForm2* opened = Form2;
    EXPECT_TRUE(opened->Visible());
    PostKeyDown(form, VK_ESCAPE);
    Application->ProcessMessages();
    EXPECT_FALSE(opened->Visible());  // Exit closed the chain
    EXPECT_EQ(Form2, nullptr);
}

}  // namespace
