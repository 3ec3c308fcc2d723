// Forms and controls driven through the real Qt event queue: ownership, closing, painting,
// keys, mouse and the dialog keys of buttons.
#include <gtest/gtest.h>

#include <QEvent>
#include <QObject>
#include <QPushButton>
#include <QWidget>

#include <chrono>

#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/forms/application.h"
#include "platform/forms/button.h"
#include "platform/forms/label.h"
#include "platform/forms/peers.h"
#include "platform/forms/qt/form_window.h"
#include "tests/support/gui_test.h"
#include "tests/support/synthetic_input.h"

namespace {

using Log = std::vector<std::string>;

// A component that notes its own destruction.
class Probe : public TComponent {
public:
    // The log is held by reference, so it must be declared before the owner of the probe and
    // outlive it.
    Probe(TComponent* owner, Log& log, std::string name)
        : TComponent(owner), log_(log), name_(std::move(name))
    {
    }
    ~Probe() override { log_.push_back(name_); }

private:
    Log& log_;
    std::string name_;
};

// The body of this destructor runs before that of TForm, so a form's name is logged ahead of the
// names of the components it owns.
class ProbeForm : public TForm {
public:
    ProbeForm(TComponent* owner, Log& log, std::string name)
        : TForm(owner), log_(log), name_(std::move(name))
    {
    }
    ~ProbeForm() override { log_.push_back(name_); }

private:
    Log& log_;
    std::string name_;
};

TEST(Ownership, OwnerDestroysWhatItOwnsNewestFirstAndTheirOwnComponentsWithThem)
{
    Log log;
    auto* owner = new ProbeForm(nullptr, log, "owner");
    auto* child = new ProbeForm(owner, log, "child form");
    new Probe(child, log, "grandchild");
    new Probe(owner, log, "first probe");
    // The label has an owner and a parent that are the same form, so it could be reached for
    // deletion by two ways. It logs nothing; a second deletion would show as a crash, not in the
    // log.
    auto* label = new TLabel(owner);
    label->SetParent(owner);
    label->SetCaption("label");
    new Probe(owner, log, "last probe");
    child->Show();

    delete owner;
    // The owner received the child form, the first probe, the label and the last probe in that
    // order, and gives them up in reverse. The grandchild belongs to the child form and so follows
    // it.
    EXPECT_EQ(log, (Log{"owner", "last probe", "first probe", "child form", "grandchild"}));
}

TEST(Ownership, ComponentDeletedEarlyLeavesItsOwner)
{
    Log log;
    auto owner = std::make_unique<TForm>(nullptr);
    auto* early = new Probe(owner.get(), log, "early");
    new Probe(owner.get(), log, "late");
    // Deleting a component takes it off its owner's list; otherwise the reset below would delete
    // it again and log "early" twice.
    delete early;
    owner.reset();
    EXPECT_EQ(log, (Log{"early", "late"}));
}

// A control owned elsewhere than on the form it sits on: the form's window goes first; the
// control must neither reach its widget afterwards nor delete it a second time.
TEST(Ownership, ControlOutlivingItsParentForm)
{
    auto* form = new TForm(nullptr);
    // A null owner leaves the deletion to the unique_ptr, while SetParent below puts the control's
    // widget on the form.
    auto button = std::make_unique<TButton>(nullptr);
    auto label = std::make_unique<TLabel>(nullptr);
    button->SetParent(form);
    button->SetCaption("終了");
    label->SetParent(form);
    label->SetCaption("位置");
    delete form;

    // The form's destruction has to clear the parent in its controls. The calls that follow then
    // work on a control with no window: captions and bounds are still accepted, and a request for
    // focus comes to nothing.
    EXPECT_EQ(button->Parent(), nullptr);
    EXPECT_EQ(label->Parent(), nullptr);
    button->SetCaption("開始");
    button->SetFocus();
    EXPECT_FALSE(button->Focused());
    label->SetBounds(1, 2, 30, 40);
    EXPECT_EQ(label->Width(), 30);
    button.reset();
    label.reset();
}

// The action is what the handler leaves behind, and staysVisible is whether the form is still
// showing after it has been carried out.
struct CloseCase {
    std::string name;
    TCloseAction action;
    bool staysVisible;
};

void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }

class SecondaryFormClose : public testing::TestWithParam<CloseCase> {};

// The action is passed by reference: it comes in as caHide and the handler's value is what counts
// on return. The close is only queued by PostCloseBox and happens within PumpEvents.
TEST_P(SecondaryFormClose, CloseBoxRunsHandlerWithHideThenAppliesItsAction)
{
    TForm form(nullptr);
    form.Show();
    int calls = 0;
    form.OnClose = [&](TObject* sender, TCloseAction& action) {
        ++calls;
        EXPECT_EQ(sender, &form);
        EXPECT_EQ(action, caHide);
        action = GetParam().action;
    };
    PostCloseBox(&form);
    PumpEvents();
    EXPECT_EQ(calls, 1);
    // The form is read after it has closed, so with caFree too the object must still exist at this
    // point and merely be hidden.
    EXPECT_EQ(form.Visible(), GetParam().staysVisible);
    EXPECT_FALSE(Application->MainForm() == &form);
}

// Of these actions only caNone keeps the form on screen; caMinimize hides it just as caHide does.
INSTANTIATE_TEST_SUITE_P(Actions, SecondaryFormClose,
                         testing::ValuesIn(std::vector<CloseCase>{
                             {"Hide", caHide, false},
                             {"None", caNone, true},
                             {"Free", caFree, false},
                             {"Minimize", caMinimize, false},
                         }),
                         [](const testing::TestParamInfo<CloseCase>& info) {
                             return info.param.name;
                         });

// The window system main registered, and the forms made through it while a test counts them.
TWindowSystem mainSystem;
int formsMade = 0;

// Stands in for the registered MakeForm: it counts the call and hands it on, so the form gets a
// real window and behaves as usual. It has no captures, hence the two variables above it at
// namespace level.
std::unique_ptr<FormPeer> CountedFormPeer(TForm* form, int clientWidth, int clientHeight)
{
    ++formsMade;
    return mainSystem.MakeForm(form, clientWidth, clientHeight);
}

// Puts main's window system back however the test ends.
struct TRestoreWindowSystem {
    // Runs after a failed assertion or an exception as well, so later tests never meet the
    // counting or the empty system.
    ~TRestoreWindowSystem() { RegisterWindowSystem(mainSystem); }
};

// The forms make windows only through the window system registered with them; without one
// a form is refused plainly rather than calling nothing.
TEST(WindowSystem, FormsMakeTheirWindowsThroughTheRegisteredSystemOnly)
{
    // The system must be saved before the guard below exists, because the guard's destructor
    // registers whatever mainSystem holds.
    mainSystem = WindowSystem();
    const TRestoreWindowSystem restore;
    formsMade = 0;
    RegisterWindowSystem({mainSystem.MakeApplication, CountedFormPeer});
    {
        // The inner scope destroys this form while a working window system is still registered,
        // before the empty one takes its place.
        TForm form(nullptr, 120, 80);
        EXPECT_EQ(formsMade, 1);
        EXPECT_EQ(form.ClientWidth(), 120);
        EXPECT_EQ(form.ClientHeight(), 80);
    }
    RegisterWindowSystem({});
    // The refusal is an exception from the constructor, so no half-made form is left behind. The
    // unchanged count shows that the system registered earlier was not used.
    EXPECT_THROW(TForm(nullptr), std::logic_error);
    EXPECT_EQ(formsMade, 1);
}

// The second Close meets a form that is already hidden and must leave it so.
TEST(FormClose, WithoutHandlerHidesAndAgainDoesNoHarm)
{
    TForm form(nullptr);
    form.Show();
    form.Close();
    EXPECT_FALSE(form.Visible());
    form.Close();
    EXPECT_FALSE(form.Visible());
}

// The handler throws before any action is settled, so the default caHide must not be carried out.
// PumpEvents returns normally: the error is caught on the way and ends up in the log with its
// message.
TEST(FormClose, ErrorInHandlerKeepsFormOpenAndReachesTheApplication)
{
    ErrorLog errors;
    TForm form(nullptr);
    form.Show();
    form.OnClose = [](TObject*, TCloseAction&) { throw ERangeError(); };
    PostCloseBox(&form);
    PumpEvents();
    EXPECT_TRUE(form.Visible());
    EXPECT_EQ(errors.messages, (Log{"範囲チェックエラー"}));
}

// No events are pumped between Repaint and the checks, so the handler must have run inside the
// call. What it drew before throwing stays on the canvas.
TEST(FormRepaint, RunsOnPaintBeforeReturningAndCatchesItsError)
{
    ErrorLog errors;
    TForm form(nullptr);
    form.Show();
    bool painted = false;
    form.OnPaint = [&](TObject* sender) {
        EXPECT_EQ(sender, &form);
        form.Canvas()->Brush.SetColor(clRed);
        form.Canvas()->FillRect(0, 0, 10, 10);
        painted = true;
        throw EOverflow();
    };
    form.Repaint();
    EXPECT_TRUE(painted);
    EXPECT_EQ(form.Canvas()->Pixel(9, 9), clRed);
    EXPECT_EQ(errors.messages, (Log{"浮動小数点数のオーバーフロー"}));
    // Qt's own paint only copies the canvas: it never runs the handler again.
    painted = false;
    PumpEvents();
    EXPECT_FALSE(painted);
}

// Counts the paints Qt makes of one window.
class PaintCounter : public QObject {
public:
    // The filter sees each event before the window does. Qt drops it when the counter is
    // destroyed, so the counter may go before the window, as it does in the test below.
    explicit PaintCounter(QWidget* window) { window->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // False lets the event go on to the window; true would swallow the paint that is being
        // counted.
        return false;
    }
};

// A pass yields far more often than a screen can show: its changes are handed to Qt about
// 60 times a second, not at every yield, and the finished picture always reaches the screen.
TEST(CanvasOnScreen, ChangesDuringPassShownAtFrameRateAndAfterRepaint)
{
    using Clock = std::chrono::steady_clock;
    TForm form(nullptr);
    form.Show();
    // Lets the paints that come with showing the window happen before the counter is attached, so
    // that only those of the pass are counted.
    PumpEvents();
    PaintCounter counter(FormWindow::Of(&form));

    constexpr auto kPass = std::chrono::milliseconds(320);
    int yields = 0;
    for (const auto start = Clock::now(); Clock::now() - start < kPass; ++yields) {
        // Each yield touches one pixel, so the canvas has a change to show every time. Yield 401,
        // for example, draws at (1, 1).
        form.Canvas()->MoveTo(yields % 400, (yields / 400) % 400);
        form.Canvas()->LineTo(yields % 400, (yields / 400) % 400 + 1);
        Application->ProcessMessages();
    }
    EXPECT_GE(counter.paints, 1) << "the picture never reached the screen during the pass";
    // 320 ms at 16 ms a frame make 20 paints, and 3 more are allowed for. A paint at each yield
    // would go far beyond that.
    EXPECT_LE(counter.paints, 320 / 16 + 3) << "after " << yields << " yields";

    form.OnPaint = [&](TObject*) {
        form.Canvas()->Brush.SetColor(clRed);
        form.Canvas()->FillRect(0, 0, 400, 400);
    };
    const int before = counter.paints;
    form.Repaint();
    // Repaint draws into the canvas at once, but the paint that brings it to the screen may come
    // later. The loop ends at the first new paint or gives up after five seconds.
    for (const auto start = Clock::now();
         counter.paints == before && Clock::now() - start < std::chrono::seconds(5);)
        Application->ProcessMessages();
    EXPECT_GT(counter.paints, before) << "the finished picture was not shown";
}

// The caption is tried with plain ASCII and with Japanese text, both of which must come back
// unchanged. Position and size are read before and after showing, as the window must not be placed
// elsewhere when it appears.
TEST(FormProperties, CaptionPositionSizeAndVisibility)
{
    TForm form(nullptr, 400, 400);
    form.SetCaption("Lim:1000 Prec:64 P(-0.500,-1.200) Len(2.400E+000,2.400E+000)");
    EXPECT_EQ(form.Caption(), "Lim:1000 Prec:64 P(-0.500,-1.200) Len(2.400E+000,2.400E+000)");
    form.SetCaption("ゼフレーン");
    EXPECT_EQ(form.Caption(), "ゼフレーン");

    form.SetLeft(20);
    form.SetTop(40);
    EXPECT_EQ(form.Left(), 20);
    EXPECT_EQ(form.Top(), 40);
    EXPECT_EQ(form.ClientWidth(), 400);
    EXPECT_EQ(form.ClientHeight(), 400);

    EXPECT_FALSE(form.Visible()) << "forms are created hidden";
    form.Show();
    EXPECT_TRUE(form.Visible());
    PumpEvents();
    EXPECT_EQ(form.Left(), 20);
    EXPECT_EQ(form.Top(), 40);
    form.Hide();
    EXPECT_FALSE(form.Visible());
}

TEST(FormProperties, FixedDialogBorderWithCloseBoxOnly)
{
    TForm form(nullptr, 400, 300);
    const QWidget* window = FormWindow::Of(&form);
    EXPECT_TRUE(window->isWindow());
    EXPECT_EQ(window->parentWidget(), nullptr);
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_EQ(window->size(), QSize(400, 300));
    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(flags & Qt::WindowTitleHint);
    // The hints are checked one by one, so a flag set that merely contains the close box is not
    // enough: the minimize and maximize boxes must be absent.
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(window->focusPolicy(), Qt::StrongFocus);
}

// SetColor refills the canvas only while nothing has been drawn on it. After the single red pixel,
// setting white must leave the whole picture alone, so the far corner keeps 14745599 and does not
// turn white.
TEST(FormProperties, ColourIsTheCanvasBackgroundUntilDrawnOn)
{
    TForm form(nullptr);
    EXPECT_EQ(form.Canvas()->Pixel(0, 0), clBtnFace);
    form.SetColor(14745599);
    EXPECT_EQ(form.Color(), 14745599);
    EXPECT_EQ(form.Canvas()->Pixel(399, 399), 14745599);

    form.Canvas()->Pen.Color = clRed;
    form.Canvas()->MoveTo(0, 0);
    form.Canvas()->LineTo(0, 1);
    form.SetColor(clWhite);
    EXPECT_EQ(form.Canvas()->Pixel(0, 0), clRed);
    EXPECT_EQ(form.Canvas()->Pixel(399, 399), 14745599);
}

// The key is a virtual key code and the shift state a set of bits; both must arrive at the handler
// exactly as posted.
struct KeyCase {
    std::string name;
    uint16_t vk;
    unsigned shift;
};

void PrintTo(const KeyCase& c, std::ostream* os)
{
    *os << c.name << " (key " << c.vk << ", shift " << c.shift << ")";
}

class FormKeys : public testing::TestWithParam<KeyCase> {};

TEST_P(FormKeys, ReachOnKeyDownAsVirtualKeyWithShiftState)
{
    TForm form(nullptr);
    std::vector<std::pair<uint16_t, unsigned>> received;
    form.OnKeyDown = [&](TObject* sender, uint16_t& key, TShiftState shift) {
        EXPECT_EQ(sender, &form);
        received.emplace_back(key, shift.Bits());
    };
    form.Show();
    PostKeyDown(&form, GetParam().vk, TShiftState(GetParam().shift));
    PumpEvents();
    // Comparing the whole list also shows that the key arrived once, not twice or through a second
    // path.
    EXPECT_EQ(received,
              (std::vector<std::pair<uint16_t, unsigned>>{{GetParam().vk, GetParam().shift}}));
}

// The modifier keys themselves come with their own bit set: key 16 arrives with ssShift. Letters
// and digits are given as their character codes, and a letter has the same code with or without
// Shift.
INSTANTIATE_TEST_SUITE_P(Keys, FormKeys,
                         testing::ValuesIn(std::vector<KeyCase>{
                             {"Up", 38, 0},
                             {"Down", 40, 0},
                             {"Left", 37, 0},
                             {"Right", 39, 0},
                             {"Enter", 13, 0},
                             {"Escape", 27, 0},
                             {"ShiftUp", 38, ssShift},
                             {"CtrlDown", 40, ssCtrl},
                             {"AltLeft", 37, ssAlt},
                             {"LetterA", 'A', 0},
                             {"LetterZ", 'Z', ssShift},
                             {"Digit0", '0', 0},
                             {"Digit9", '9', 0},
                             {"F1", 112, 0},
                             {"F12", 123, 0},
                             {"Space", 32, 0},
                             {"Backspace", 8, 0},
                             {"Delete", 46, 0},
                             {"Home", 36, 0},
                             {"End", 35, 0},
                             {"PageUp", 33, 0},
                             {"PageDown", 34, 0},
                             {"Insert", 45, 0},
                             {"ShiftKey", 16, ssShift},
                             {"CtrlKey", 17, ssCtrl},
                             {"AltKey", 18, ssAlt},
                         }),
                         [](const testing::TestParamInfo<KeyCase>& info) {
                             return info.param.name;
                         });

// One record for the three mouse events, so that a test can compare kind, button, shift state,
// position and order in a single step.
struct MouseRecord {
    std::string kind;
    int button;  // -1 for moves
    unsigned shift;
    int x, y;
    bool operator==(const MouseRecord&) const = default;
};

void PrintTo(const MouseRecord& r, std::ostream* os)
{
    *os << r.kind << " button " << r.button << " shift " << r.shift << " at (" << r.x << ", " << r.y
        << ")";
}

// Handlers are attached before the form is shown and do nothing but write records. The form is
// visible when a test starts, because a hidden window takes no input.
class FormMouse : public testing::Test {
protected:
    void SetUp() override
    {
        form.OnMouseDown = [this](TObject*, TMouseButton b, TShiftState s, int x, int y) {
            records.push_back({"down", b, s.Bits(), x, y});
        };
        form.OnMouseMove = [this](TObject*, TShiftState s, int x, int y) {
            records.push_back({"move", -1, s.Bits(), x, y});
        };
        form.OnMouseUp = [this](TObject*, TMouseButton b, TShiftState s, int x, int y) {
            records.push_back({"up", b, s.Bits(), x, y});
        };
        form.Show();
        PumpEvents();
    }

    TForm form{nullptr};
    std::vector<MouseRecord> records;
};

// While the left button is held the window keeps the mouse, so a drag may end far outside.
TEST_F(FormMouse, LeftDragReportsButtonStateAndClientCoordinatesBeyondTheClientArea)
{
    // The form is posted a whole drag, two of whose positions are outside it, and must report them
    // as they are, negative or beyond the edge, neither clipped nor dropped.
    PostMouseDown(&form, mbLeft, 100, 150);
    PostMouseMove(&form, 250, 260, ssLeft);
    PostMouseMove(&form, -30, 480, ssLeft);
    // The left button is given as still held, but the expected record has shift 0: when a button
    // goes up, its own bit is no longer in the state reported.
    PostMouseUp(&form, mbLeft, -40, -5, ssLeft);
    PumpEvents();
    EXPECT_EQ(records,
              (std::vector<MouseRecord>{
                  {"down", mbLeft, ssLeft, 100, 150},
                  {"move", -1, ssLeft, 250, 260},
                  {"move", -1, ssLeft, -30, 480},
                  {"up", mbLeft, 0, -40, -5},
              }));
}

// Input still queued for a window when it is hidden is dropped: a closed drawing window must
// not run a key command (which would show it again) after its Esc.
TEST_F(FormMouse, InputQueuedForAWindowThatIsThenHiddenIsDropped)
{
    // All five inputs are queued before any is handled. Esc closes the form from within its
    // handler, so the Up key and the mouse events reach a hidden window and must leave no trace in
    // either list.
    std::vector<uint16_t> keys;
    form.OnKeyDown = [&](TObject*, uint16_t& key, TShiftState) {
        keys.push_back(key);
        if (key == VK_ESCAPE)
            form.Close();
    };
    PostKeyDown(&form, VK_ESCAPE);
    PostKeyDown(&form, VK_UP);
    PostMouseDown(&form, mbLeft, 1, 2);
    PostMouseMove(&form, 3, 4, ssLeft);
    PostMouseUp(&form, mbLeft, 5, 6);
    PumpEvents();
    EXPECT_EQ(keys, (std::vector<uint16_t>{VK_ESCAPE}));
    EXPECT_TRUE(records.empty());
    EXPECT_FALSE(form.Visible());
}

TEST_F(FormMouse, OtherButtonsModifiersAndMovesWithoutButton)
{
    PostMouseMove(&form, 5, 6, 0);
    // The button going down is added to the state: posted with ssShift, it is reported as ssShift
    // | ssRight. Going up it is taken out again, so only ssShift remains.
    PostMouseDown(&form, mbRight, 7, 8, ssShift);
    PostMouseUp(&form, mbRight, 9, 10, ssShift | ssRight);
    PostMouseDown(&form, mbMiddle, 11, 12, ssCtrl);
    PumpEvents();
    EXPECT_EQ(records,
              (std::vector<MouseRecord>{
                  {"move", -1, 0, 5, 6},
                  {"down", mbRight, ssShift | ssRight, 7, 8},
                  {"up", mbRight, ssShift, 9, 10},
                  {"down", mbMiddle, ssCtrl | ssMiddle, 11, 12},
              }));
}

// A form laid out as the main form: Start is the default button, Exit the cancel button.
class DialogKeys : public testing::Test {
protected:
    void SetUp() override
    {
        // Only keys that no button has taken come here, so a "key" entry in the log means that the
        // key was passed on to the form.
        form.OnKeyDown = [this](TObject*, uint16_t& key, TShiftState) {
            log.push_back("key " + std::to_string(key));
        };
        for (TButton* button : {start, exit, other}) {
            button->SetParent(&form);
            // The button is captured by value, since the loop variable changes. Its caption is
            // read at the click, not here, which is why the captions may be set after the loop.
            button->OnClick = [this, button](TObject* sender) {
                EXPECT_EQ(sender, button);
                log.push_back(button->Caption());
            };
        }
        start->SetCaption("start");
        start->SetBounds(10, 300, 80, 24);
        start->Default = true;
        exit->SetCaption("exit");
        exit->SetBounds(100, 300, 80, 24);
        exit->Cancel = true;
        other->SetCaption("other");
        other->SetBounds(190, 300, 80, 24);
        // Shown, as only a shown form takes input, with no button focused to begin with.
        form.Show();
        PumpEvents();
        // Showing the window may have put the focus on a button; the tests for the unfocused case
        // need it gone. focusWidget is null when nothing has the focus.
        if (QWidget* focused = FormWindow::Of(&form)->focusWidget())
            focused->clearFocus();
    }

    // Pumps after each key, so one key is dealt with completely before the next is posted and the
    // log keeps their order.
    void Press(uint16_t vk)
    {
        PostKeyDown(&form, vk);
        PumpEvents();
    }

    TForm form{nullptr};
    // Members are made in order of declaration, so the form must stay above the buttons that are
    // given it as owner. The form deletes them; the fixture does not.
    TButton* start = new TButton(&form);
    TButton* exit = new TButton(&form);
    TButton* other = new TButton(&form);
    Log log;
};

// Enter and Esc turn into presses of Start and Exit and do not reach OnKeyDown. Up belongs to no
// button and is logged as key 38.
TEST_F(DialogKeys, WithoutFocusedButtonEnterPressesDefaultAndEscCancel)
{
    EXPECT_FALSE(start->Focused());
    EXPECT_FALSE(exit->Focused());
    Press(VK_RETURN);
    Press(VK_ESCAPE);
    Press(VK_UP);
    EXPECT_EQ(log, (Log{"start", "exit", "key 38"}));
}

TEST_F(DialogKeys, EnterPressesTheFocusedButtonEscAlwaysCancel)
{
    struct Row {
        TButton* focus;
        Log expected;
    };
    // The row for exit gives the same answer twice, first because the focused button takes Enter,
    // then because Esc goes to the cancel button. In the other rows Esc presses exit although
    // another button has the focus.
    for (const Row& row : {Row{start, {"start", "exit"}}, Row{exit, {"exit", "exit"}},
                           Row{other, {"other", "exit"}}}) {
        SCOPED_TRACE("focus on " + row.focus->Caption());
        log.clear();
        row.focus->SetFocus();
        EXPECT_TRUE(row.focus->Focused());
        Press(VK_RETURN);
        Press(VK_ESCAPE);
        EXPECT_EQ(log, row.expected);
    }
}

// The focus is asked for while the form is hidden and must hold once it is shown: the first Enter
// presses exit. Moving the focus to start changes what Enter does, while Esc still presses exit.
TEST_F(DialogKeys, FocusSetBeforeTheFormIsShownAgainGivesTheSameAnswers)
{
    form.Hide();
    exit->SetFocus();
    form.Show();
    PumpEvents();
    Press(VK_RETURN);
    start->SetFocus();
    Press(VK_RETURN);
    Press(VK_ESCAPE);
    EXPECT_EQ(log, (Log{"exit", "start", "exit"}));
}

// The Default button is Qt's default button too, for the styles that frame it; Qt's default
// button must not add a press of its own to what Enter does.
TEST_F(DialogKeys, DefaultButtonIsQtsDefaultAndEnterStillPressesOnce)
{
    // Goes through the real Qt buttons on the form's window and finds start by its text, so it
    // checks what Qt itself takes to be the default.
    for (const QPushButton* push : FormWindow::Of(&form)->findChildren<QPushButton*>()) {
        SCOPED_TRACE(push->text().toStdString());
        EXPECT_EQ(push->isDefault(), push->text() == "start");
    }
    Press(VK_RETURN);
    other->SetFocus();
    Press(VK_RETURN);
    // One entry for each Enter: "start" while no button has the focus, then "other" alone. If Qt's
    // default button acted too, there would be an extra entry.
    EXPECT_EQ(log, (Log{"start", "other"}));
}

TEST_F(DialogKeys, TabMovesAmongTheButtonsInCreationOrder)
{
    form.Show();
    PumpEvents();
    start->SetFocus();
    std::vector<TButton*> focused;
    for (int i = 0; i < 4; ++i) {
        PostKeyDown(&form, 9);
        PumpEvents();
        // Every focused button is added, so a Tab that left none or two with the focus would
        // change the length of the list, not just its order.
        for (TButton* button : {start, exit, other})
            if (button->Focused())
                focused.push_back(button);
    }
    // From start the focus goes to exit and other, then round to start and on to exit. It follows
    // the order in which the buttons were made.
    EXPECT_EQ(focused, (std::vector<TButton*>{exit, other, start, exit}));
    EXPECT_EQ(log, Log{}) << "Tab presses nothing";
}

TEST_F(DialogKeys, WithoutDefaultOrCancelButtonKeysReachTheForm)
{
    // The flags are changed after the form was shown, with no further call, so they must be looked
    // at when the key arrives. Enter and Esc then go to OnKeyDown as keys 13 and 27.
    start->Default = false;
    exit->Cancel = false;
    Press(VK_RETURN);
    Press(VK_ESCAPE);
    EXPECT_EQ(log, (Log{"key 13", "key 27"}));
}

TEST_F(DialogKeys, ClickedButtonRunsOnClickAndClickDoesTheSame)
{
    form.Show();
    PumpEvents();
    PostClick(other);
    PumpEvents();
    // Click runs the handler before it returns, so no pumping follows it, whereas the posted mouse
    // click needs the queue.
    exit->Click();
    EXPECT_EQ(log, (Log{"other", "exit"}));
}

// Click returns normally although the handler throws. The error log must hold the message once and
// name the button, not the form, as its sender.
TEST(ButtonClick, ErrorInOnClickReachesTheApplicationWithTheButton)
{
    ErrorLog errors;
    TForm form(nullptr);
    auto* button = new TButton(&form);
    button->SetParent(&form);
    button->OnClick = [](TObject*) { throw EIntOverflow(); };
    button->Click();
    EXPECT_EQ(errors.messages, (Log{"整数のオーバーフロー"}));
    EXPECT_EQ(errors.senders, (std::vector<TObject*>{button}));
}

TEST(LabelAutoSize, FitsItsTextUnlessTurnedOff)
{
    TForm form(nullptr);
    auto* label = new TLabel(&form);
    TFont font;
    font.Height = 16;
    font.Bold = true;
    label->SetFont(font);
    label->SetParent(&form);
    // The 1 by 1 size does not last: with AutoSize on, the caption set next decides width and
    // height. The position is kept, negative left edge included.
    label->SetBounds(-8, 8, 1, 1);  // may sit partly outside the client area
    label->SetCaption("【操作方法】");
    EXPECT_EQ(label->Left(), -8);
    const int shortWidth = label->Width();
    // Six characters of 16 pixels come to about 96, and the test asks for more than 48. The exact
    // width depends on the font in use, so only this lower bound is checked.
    EXPECT_GT(shortWidth, 6 * 8) << "six full-width characters of 16 pixels";
    EXPECT_GE(label->Height(), 16);
    label->SetCaption("【操作方法】【操作方法】");
    EXPECT_GT(label->Width(), shortWidth);

    auto* fixed = new TLabel(&form);
    // AutoSize is turned off before bounds and caption are set, so the 20 by 13 box stays although
    // the text is far too long for it.
    fixed->AutoSize = false;
    fixed->SetParent(&form);
    fixed->SetBounds(8, 32, 20, 13);
    fixed->SetCaption("・開始ボタンを押すと、新ウインドウが開かれ描画されます。");
    EXPECT_EQ(fixed->Width(), 20);
    EXPECT_EQ(fixed->Height(), 13);
}

}  // namespace
