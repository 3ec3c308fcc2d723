// The application: the event pump and its nesting, error routing, the main loop's end, the
// error box's text and the program's arguments.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>

#include <ostream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/forms/application.h"
#include "platform/forms/handler.h"
#include "platform/forms/params.h"
#include "tests/support/gui_test.h"
#include "tests/support/set_params.h"
#include "tests/support/synthetic_input.h"

namespace {

using Log = std::vector<std::string>;

// The log reads like a call stack. Each handler posts a call and then yields, and that call must
// run to its end inside the yield. If the inner pump left the call to the outer one, "inner
// starts" would come after "outer ends".
TEST(ProcessMessages, RunsEventPostedBeforeItInsideTheHandlerThatCallsIt)
{
    Log log;
    PostCall([&] {
        log.push_back("outer starts");
        PostCall([&] {
            log.push_back("inner starts");
            PostCall([&] { log.push_back("innermost"); });
            Application->ProcessMessages();
            log.push_back("inner ends");
        });
        Application->ProcessMessages();
        log.push_back("outer ends");
    });
    Application->ProcessMessages();
    EXPECT_EQ(log, (Log{"outer starts", "inner starts", "innermost", "inner ends", "outer ends"}));
}

TEST(ProcessMessages, DeliversQueuedEventsInOrderAndReturnsWhenNoneIsLeft)
{
    Log log;
    // name is captured by value because the calls run in the pump below, after the loop variable
    // is gone.
    for (const char* name : {"first", "second", "third"})
        PostCall([&log, name] { log.push_back(name); });
    Application->ProcessMessages();
    EXPECT_EQ(log, (Log{"first", "second", "third"}));
    Application->ProcessMessages();  // nothing pending: returns at once
    EXPECT_EQ(log.size(), 3u);
}

// A render pass yields inside the handler that started it; events queued behind that handler
// must run in the yield, not after the handler has returned.
TEST(ProcessMessages, RunsEventsQueuedBehindTheHandlerThatYields)
{
    Log log;
    PostCall([&] {
        log.push_back("handler starts");
        Application->ProcessMessages();
        log.push_back("handler ends");
    });
    // Both calls are in the queue before the pump starts, so this one is already waiting when the
    // first handler yields.
    PostCall([&] { log.push_back("queued behind"); });
    Application->ProcessMessages();
    EXPECT_EQ(log, (Log{"handler starts", "queued behind", "handler ends"}));
}

// The throw happens in a call delivered by the outer handler's own yield. It has to be caught at
// the nested dispatch: if it unwound through ProcessMessages, "outer carried on" would not be
// logged.
TEST(Dispatch, ErrorOfNestedHandlerReachesOnExceptionWhileOuterHandlerCarriesOn)
{
    ErrorLog errors;
    Log log;
    PostCall([&] {
        PostCall([] { throw EIntOverflow(); });
        Application->ProcessMessages();
        log.push_back("outer carried on");
    });
    PumpEvents();
    EXPECT_EQ(errors.messages, (Log{"整数のオーバーフロー"}));
    EXPECT_EQ(log, (Log{"outer carried on"}));
}

TEST(Dispatch, HandsEveryErrorKindToOnExceptionWithItsSender)
{
    ErrorLog errors;
    TForm form(nullptr);
    RunHandler(&form, [] { throw ERangeError(); });
    RunHandler(&form, [] { throw EConvertError::NotFloat("abc"); });
    // An exception from outside the application's own error types is reported with a fixed
    // message, so the text "plain" does not appear in the log. The null sender is passed on as it
    // is.
    RunHandler(nullptr, [] { throw std::runtime_error("plain"); });
    // A handler that ends normally adds no entry: four runs give three messages.
    RunHandler(&form, [] {});
    EXPECT_EQ(errors.messages,
              (Log{"範囲チェックエラー", "'abc' は浮動小数点数ではありません",
                   "予期しないエラーが発生しました"}));
    EXPECT_EQ(errors.senders, (std::vector<TObject*>{&form, &form, nullptr}));
}

// The events are posted, so the form's handlers run under Qt's event delivery, which exceptions
// must not cross. Both errors arriving, in posting order, also shows that the first did not stop
// the pump.
TEST(Dispatch, ErrorInHandlerOfRealEventIsCaughtBeforeQt)
{
    ErrorLog errors;
    TForm form(nullptr);
    form.OnKeyDown = [](TObject*, uint16_t&, TShiftState) { throw EZeroDivide(); };
    form.OnMouseDown = [](TObject*, TMouseButton, TShiftState, int, int) { throw EOverflow(); };
    form.Show();
    PostKeyDown(&form, VK_UP);
    PostMouseDown(&form, mbLeft, 1, 1);
    PumpEvents();
    EXPECT_EQ(errors.messages, (Log{"0 による浮動小数点数除算", "浮動小数点数のオーバーフロー"}));
    EXPECT_EQ(errors.senders, (std::vector<TObject*>{&form, &form}));
}

// Handlers nested through yields, each posting the next and yielding to it: the guard
// refuses the first one past its depth, and the handlers below it go on, errors included.
TEST(Dispatch, HandlerNestedPastTheGuardRaisesStackOverflowAndThoseBelowCarryOn)
{
    // With a limit of 3, levels 1 to 3 run and the call for level 4 is refused before its body
    // starts, so "enters 4" is not logged.
    DispatchDepthLimit limit(3);
    ErrorLog errors;
    Log log;
    // A std::function lets the body post itself by name. The posted calls hold a reference to it,
    // so it has to outlive the pumping below.
    std::function<void(int)> level = [&](int n) {
        log.push_back("enters " + std::to_string(n) + " at " + std::to_string(HandlerDepth()));
        PostCall([&level, n] { level(n + 1); });
        Application->ProcessMessages();
        log.push_back("leaves " + std::to_string(n));
        // Thrown after "leaves 2" is logged. The error is handled at level 2's own dispatch, so
        // level 1 returns from its yield normally and logs "leaves 1".
        if (n == 2)
            throw EIntOverflow();
    };
    const Log expected{"enters 1 at 1", "enters 2 at 2", "enters 3 at 3",
                       "leaves 3",      "leaves 2",      "leaves 1"};
    for (int round = 1; round <= 2; ++round) {  // nothing of the first round stays counted
        SCOPED_TRACE(round);
        log.clear();
        errors.messages.clear();
        errors.senders.clear();
        PostCall([&level] { level(1); });
        PumpEvents();
        EXPECT_EQ(log, expected);
        // The refusal comes first because it is raised within level 3's yield, before level 2
        // resumes and throws.
        EXPECT_EQ(errors.messages, (Log{"スタックオーバーフロー", "整数のオーバーフロー"}));
        // For calls queued with PostCall the reported sender is Application, for the refused call
        // as well as for the one that threw.
        EXPECT_EQ(errors.senders, (std::vector<TObject*>{Application, Application}));
        EXPECT_EQ(HandlerDepth(), 0);
    }
}

// A handler run by another directly, as a key handler runs its repaint, is part of that one:
// only what a yield delivers nests, so only that is refused.
TEST(Dispatch, HandlerRunDirectlyByAnotherIsNotRefusedButWhatItsYieldDeliversIs)
{
    // The posted call takes up the whole limit of 1. The handler it runs directly counts as depth
    // 2 and still goes ahead, while the call delivered by the yield is refused and logs nothing.
    DispatchDepthLimit limit(1);
    ErrorLog errors;
    Log log;
    PostCall([&] {
        RunHandler(Application, [&] {
            log.push_back("direct at " + std::to_string(HandlerDepth()));
            PostCall([&] { log.push_back("nested in its yield"); });
            Application->ProcessMessages();
        });
    });
    PumpEvents();
    EXPECT_EQ(log, (Log{"direct at 2"}));
    EXPECT_EQ(errors.messages, (Log{"スタックオーバーフロー"}));
}

// Without OnException the error is shown in a modal box; a call queued before it runs inside
// the box's own loop, reads the box and closes it.
TEST(HandleException, WithoutOnExceptionShowsErrorBoxTitledWithTheApplication)
{
    const auto savedHandler = Application->OnException;
    Application->OnException = nullptr;
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Held in a std::function so that it can post itself again while the box is not yet up.
    std::function<void()> readAndClose;
    int attempts = 0;
    readAndClose = [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            // The count bounds the reposting, so the polling stops if no box appears.
            if (++attempts < 10000)
                PostCall(readAndClose);  // not on screen yet: look again at the next turn
            return;
        }
        // Title, text and icon are copied before accept, since the expectations are checked only
        // after HandleException has returned and the box has closed.
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        box->accept();
    };
    // This must be queued before HandleException, which does not return until the box is closed.
    PostCall(readAndClose);
    Application->HandleException(nullptr, EIntOverflow());
    Application->OnException = savedHandler;

    EXPECT_EQ(title.toStdString(), Application->Title);
    EXPECT_EQ(title.toStdString(), "ゼフレーン");
    // The box adds a full stop that the message handed to OnException does not have.
    EXPECT_EQ(text.toStdString(), "整数のオーバーフロー.");
    EXPECT_EQ(icon, QMessageBox::Critical);
}

struct BoxTextCase {
    std::string name;
    std::string message;
    std::string text;
};

// GoogleTest finds this by argument-dependent lookup, so it stays in the namespace of BoxTextCase.
// The quotes make a trailing space visible in failure output.
void PrintTo(const BoxTextCase& c, std::ostream* os)
{
    *os << c.name << " \"" << c.message << "\"";
}

class ErrorBoxTextRule : public testing::TestWithParam<BoxTextCase> {};

TEST_P(ErrorBoxTextRule, AppendsFullStopWhenLastCharacterSortsAfterIt)
{
    EXPECT_EQ(ErrorBoxText(GetParam().message), GetParam().text);
}

// The cases straddle '.' (0x2E): '/' (0x2F) gets a full stop, '-' (0x2D) does not. The Japanese
// and four-byte cases end in bytes of 0x80 and up, which would be negative as signed char and sort
// before '.', so they pin an unsigned comparison. An empty message has no last character and stays
// empty.
INSTANTIATE_TEST_SUITE_P(Cases, ErrorBoxTextRule,
                         testing::ValuesIn(std::vector<BoxTextCase>{
                             {"Japanese", "整数のオーバーフロー", "整数のオーバーフロー."},
                             {"JapaneseEndingInQuote", "'abc' は浮動小数点数ではありません",
                              "'abc' は浮動小数点数ではありません."},
                             {"EndsInFullStop", "Done.", "Done."},
                             {"EndsInExclamation", "Stop!", "Stop!"},
                             {"EndsInSlash", "a/", "a/."},
                             {"EndsInDigit", "0", "0."},
                             {"EndsInHyphen", "a-", "a-"},
                             {"EndsInSpace", "a ", "a "},
                             {"EndsInIdeographicFullStop", "終わり。", "終わり。."},
                             {"EndsInFourByteCharacter", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80."},
                             {"Empty", "", ""},
                         }),
                         [](const testing::TestParamInfo<BoxTextCase>& info) {
                             // The name becomes part of the test's name, so it must be unique and
                             // made of letters, digits or underscores.
                             return info.param.name;
                         });

// The test program has no arguments of its own (GoogleTest takes its flags before the
// application records the rest): only the program's name is put back.
class Params : public testing::Test {
protected:
    void SetUp() override { program_ = ParamStr(0); }
    // Runs after a failed assertion too, so a test's made-up arguments do not reach the next one.
    void TearDown() override { SetParams({program_}); }

private:
    std::string program_;
};

// An empty argument keeps its place: position 2 reads as empty, just like a missing one, yet
// "-platform" is still found at 3. Negative positions also give empty text.
TEST_F(Params, ReadByPositionWithEmptyTextPastTheEnd)
{
    SetParams({"zephrane", "-0.5", "", "-platform"});
    EXPECT_EQ(ParamStr(0), "zephrane");
    EXPECT_EQ(ParamStr(1), "-0.5");
    EXPECT_EQ(ParamStr(2), "");
    EXPECT_EQ(ParamStr(3), "-platform");
    EXPECT_EQ(ParamStr(4), "");
    EXPECT_EQ(ParamStr(1000), "");
    EXPECT_EQ(ParamStr(-1), "");
}

TEST_F(Params, NoArgumentsAtAll)
{
    SetParams({"zephrane"});
    EXPECT_EQ(ParamStr(0), "zephrane");
    EXPECT_EQ(ParamStr(1), "");
    // With an empty list even position 0, the program's name, is past the end.
    SetParams({});
    EXPECT_EQ(ParamStr(0), "");
    EXPECT_EQ(ParamStr(1), "");
}

// The only test that runs the main loop: once it has ended, it stays ended.
TEST(ApplicationRun, EndsOnlyWhenHandlerStillRunningBelowHasReturned)
{
    // CreateForm gives the main role only to the first form, so one left over would keep it and
    // closing mainForm would not end the loop.
    ASSERT_EQ(Application->MainForm(), nullptr) << "an earlier test left a main form behind";
    TForm* mainForm = nullptr;
    Application->CreateForm(mainForm);
    ASSERT_EQ(Application->MainForm(), mainForm);

    Log log;
    TCloseAction action = caNone;
    // action is captured by reference, so the handler below can change the answer between its two
    // Close calls.
    mainForm->OnClose = [&](TObject*, TCloseAction& a) {
        log.push_back("close handler");
        a = action;
    };
    // Queued before Run, which blocks, so that this handler runs inside the main loop.
    PostCall([&] {
        log.push_back("handler starts");
        mainForm->Close();  // caNone: the application goes on
        EXPECT_FALSE(Application->Terminated());
        action = caHide;
        mainForm->Close();
        EXPECT_TRUE(Application->Terminated());
        // Terminated is already true here, yet each yield must still deliver its call. "nested 0"
        // to "nested 2" therefore come before "handler ends", and Run returns only after that.
        for (int i = 0; i < 3; ++i) {
            PostCall([&log, i] { log.push_back("nested " + std::to_string(i)); });
            Application->ProcessMessages();
        }
        log.push_back("handler ends");
    });
    Application->Run();
    log.push_back("run returned");

    EXPECT_EQ(log,
              (Log{"handler starts", "close handler", "close handler", "nested 0", "nested 1",
                   "nested 2", "handler ends", "run returned"}));
    EXPECT_TRUE(mainForm->Visible()) << "Run shows the main form; closing it only ends the loop";
    // Deleting the form clears the main form, which the CreateForm tests below require at their
    // start.
    delete mainForm;
    EXPECT_EQ(Application->MainForm(), nullptr);
}

TEST(ApplicationCreateForm, FirstFormBecomesMainAndOnCreateRunsOnce)
{
    ASSERT_EQ(Application->MainForm(), nullptr) << "an earlier test left a main form behind";
    struct CountingForm : TForm {
        explicit CountingForm(TComponent* owner) : TForm(owner)
        {
            // Set in the constructor, after the TForm base is built, so it is in place when
            // CreateForm triggers it.
            OnCreate = [this](TObject* sender) {
                ++creations;
                EXPECT_EQ(sender, this);
            };
        }
        int creations = 0;
    };
    CountingForm* first = nullptr;
    CountingForm* second = nullptr;
    Application->CreateForm(first);
    Application->CreateForm(second);
    EXPECT_EQ(Application->MainForm(), first);
    EXPECT_EQ(first->creations, 1);
    EXPECT_EQ(second->creations, 1);
    EXPECT_EQ(first->Owner(), Application);
    // The test deletes both forms itself, although Application owns them, so that no main form is
    // left for a later test.
    delete second;
    delete first;
    EXPECT_EQ(Application->MainForm(), nullptr);
}

// The error must not leave CreateForm: control comes back here, the form is reported as the
// sender, and the test still has to delete it.
TEST(ApplicationCreateForm, ErrorInOnCreateIsHandedToTheApplication)
{
    ASSERT_EQ(Application->MainForm(), nullptr);
    ErrorLog errors;
    struct FailingForm : TForm {
        explicit FailingForm(TComponent* owner) : TForm(owner)
        {
            OnCreate = [](TObject*) { throw EInvalidOp(); };
        }
    };
    FailingForm* form = nullptr;
    Application->CreateForm(form);
    EXPECT_EQ(errors.messages, (Log{"不正な浮動小数点数演算命令"}));
    EXPECT_EQ(errors.senders, (std::vector<TObject*>{form}));
    delete form;
}

}  // namespace
