// Out of memory in a handler: the error box in Japanese and the program going on. An allocation
// made to fail (tests/support/allocation_faults.h) in Start, a zoom or a key press opens
// nothing half made and leaves the windows as they were; the box itself failing writes the
// message to standard error; the reserve is given back for the box and taken again after it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "compute/compute_pool.h"
#include "compute/process_pool.h"
#include "platform/forms/application.h"
#include "platform/forms/handler.h"
#include "platform/forms/memory_reserve.h"
#include "platform/runtime/processors.h"
#include "tests/compute_support/compute_pool_hooks.h"
#include "tests/support/allocation_faults.h"
#include "tests/support/set_params.h"

namespace {

constexpr const char* kOutOfMemoryMessage = "メモリが不足しています";
// 401 columns of 2 rows: quick to draw on either path, and every window takes its whole
// canvas and cache.
const std::vector<std::string> kStripView = {"Zephrane", "-0.5", "-1.2", "2.4", "0.012"};
const std::string kStripCaption = "Lim:1000 Prec:64 P(-0.500,-1.200) Len(2.400E+000,1.200E-002)";

int TopLevelWindows() { return static_cast<int>(QApplication::topLevelWidgets().size()); }

class OutOfMemoryTest : public testing::Test {
protected:
    void SetUp() override
    {
        owner_ = std::make_unique<TComponent>(nullptr);
        // The failure stops before anything is recorded: recording allocates.
        Application->OnException = [this](TObject*, const Exception& e) {
            StopFailingAllocations();
            messages.push_back(e.Message());
        };
        SetParams(kStripView);
        form = new TForm1(owner_.get());
        form->FormCreate(form);
    }

    void TearDown() override
    {
        StopFailingAllocations();
        Application->OnException = nullptr;
        SetParams({"Zephrane"});
        owner_.reset();
        Form2 = nullptr;
    }

    TForm2* Start()
    {
        form->Button1->Click();
        return Form2;
    }

    static void Drag(TForm2* w, int x0, int y0, int x1, int y1)
    {
        RunHandler(w, [&] {
            w->FormMouseDown(w, mbLeft, TShiftState(ssLeft), x0, y0);
            w->FormMouseUp(w, mbLeft, TShiftState(), x1, y1);
        });
    }

    static std::vector<TColor> Picture(TForm2* w)
    {
        std::vector<TColor> pixels;
        for (int y = 0; y < TCanvas::Height; ++y)
            for (int x = 0; x < TCanvas::Width; ++x)
                pixels.push_back(w->Canvas()->Pixel(x, y));
        return pixels;
    }

    TForm1* form = nullptr;
    std::vector<std::string> messages;

private:
    std::unique_ptr<TComponent> owner_;
};

// What a new drawing window allocates, in the order it does: the window, its picture's pixels,
// its colour cache.
struct FailingAllocation {
    const char* name;
    std::size_t bytes;
};

void PrintTo(const FailingAllocation& c, std::ostream* os)
{
    *os << c.name << " (" << c.bytes << " bytes)";
}

const FailingAllocation kNewWindowAllocations[] = {
    {"Window", sizeof(TForm2)},
    {"Image", sizeof(uint32_t) * TCanvas::Width * TCanvas::Height},
    {"Cache", sizeof(TColourCache::TColumn) * TColourCache::Size},
};

class NewWindowOutOfMemory : public OutOfMemoryTest,
                             public testing::WithParamInterface<FailingAllocation> {};

TEST_P(NewWindowOutOfMemory, StartShowsTheBoxOpensNothingAndTheNextStartSucceeds)
{
    TForm2* first = Start();
    ASSERT_NE(first, nullptr);
    const int windows = TopLevelWindows();
    const int failedBefore = AllocationsFailed();

    FailNextAllocationOf(GetParam().bytes);
    Start();
    EXPECT_EQ(AllocationsFailed(), failedBefore + 1);
    EXPECT_EQ(messages, std::vector<std::string>{kOutOfMemoryMessage});
    EXPECT_EQ(Form2, first);
    EXPECT_EQ(TopLevelWindows(), windows);
    EXPECT_TRUE(first->Visible());
    EXPECT_EQ(first->Caption(), kStripCaption);

    TForm2* next = Start();
    EXPECT_EQ(messages.size(), 1u);
    ASSERT_NE(next, first);
    EXPECT_TRUE(next->Visible());
    EXPECT_EQ(next->Caption(), kStripCaption);
    EXPECT_EQ(TopLevelWindows(), windows + 1);
}

TEST_P(NewWindowOutOfMemory, ZoomShowsTheBoxOpensNothingAndTheNextZoomSucceeds)
{
    TForm2* parent = Start();
    ASSERT_NE(parent, nullptr);
    Drag(parent, 100, 0, 300, 1);
    TForm2* child = parent->Child;
    ASSERT_NE(child, nullptr);
    const int windows = TopLevelWindows();
    const std::vector<TColor> picture = Picture(parent);

    FailNextAllocationOf(GetParam().bytes);
    Drag(parent, 0, 0, 200, 1);
    EXPECT_EQ(messages, std::vector<std::string>{kOutOfMemoryMessage});
    EXPECT_EQ(parent->Child, child);
    EXPECT_EQ(TopLevelWindows(), windows);
    EXPECT_EQ(Picture(parent), picture);  // the band is erased, the picture as it was
    EXPECT_TRUE(child->Visible());

    Drag(parent, 0, 0, 200, 1);
    EXPECT_EQ(messages.size(), 1u);
    ASSERT_NE(parent->Child, child);
    EXPECT_TRUE(parent->Child->Visible());
    EXPECT_EQ(TopLevelWindows(), windows + 1);
}

INSTANTIATE_TEST_SUITE_P(Allocations, NewWindowOutOfMemory, testing::ValuesIn(kNewWindowAllocations),
                         [](const auto& info) { return std::string(info.param.name); });

struct KeyCase {
    const char* name;
    uint16_t key;
    int32_t lim, prec;  // after the key, once memory allows
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

const KeyCase kSettingKeys[] = {
    {"Up", VK_UP, 10000, 64},
    {"Down", VK_DOWN, 100, 64},
    {"Right", VK_RIGHT, 1000, 150},
    {"Left", VK_LEFT, 1000, 64},
};

class KeyOutOfMemory : public OutOfMemoryTest, public testing::WithParamInterface<KeyCase> {
protected:
    void Press(TForm2* w, bool memoryFails)
    {
        RunHandler(w, [&] {
            if (memoryFails)
                FailEveryAllocation();
            uint16_t key = GetParam().key;
            w->FormKeyDown(w, key, {});
        });
    }
};

// Every allocation fails from the key on: the compute pool's request (which only means no
// worker helps) and then the caption's text.
TEST_P(KeyOutOfMemory, ShowsTheBoxAndLeavesTheWindowAsItWas)
{
    TForm2* w = Start();
    ASSERT_NE(w, nullptr);
    const std::vector<TColor> picture = Picture(w);
    const TPictureSettings settings = w->Settings();
    const Extended step = w->Settings().Step;
    const int32_t pixW = w->Settings().PixW, pixH = w->Settings().PixH;

    Press(w, true);
    EXPECT_EQ(messages, std::vector<std::string>{kOutOfMemoryMessage});
    EXPECT_EQ(w->Settings().Lim, 1000);
    EXPECT_EQ(w->Settings().Prec, 64);
    EXPECT_EQ(w->Settings().Step, step);
    EXPECT_EQ(w->Settings().PixW, pixW);
    EXPECT_EQ(w->Settings().PixH, pixH);
    EXPECT_TRUE(w->Settings() == settings) << "every setting, bit for bit";
    EXPECT_EQ(w->Caption(), kStripCaption);
    EXPECT_EQ(Picture(w), picture);
    EXPECT_TRUE(w->Visible());

    Press(w, false);
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(w->Settings().Lim, GetParam().lim);
    EXPECT_EQ(w->Settings().Prec, GetParam().prec);
    EXPECT_EQ(w->Caption(), "Lim:" + std::to_string(GetParam().lim) +
                                " Prec:" + std::to_string(GetParam().prec) +
                                " P(-0.500,-1.200) Len(2.400E+000,1.200E-002)");
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyOutOfMemory, testing::ValuesIn(kSettingKeys),
                         [](const auto& info) { return std::string(info.param.name); });

// Each allocation of a Start or a zoom made to fail in turn, the first one, then the second,
// and so on until one runs without reaching the failure. Every failure either opens no window
// at all (link as before) or one that is whole: shown, with its caption; an error box, when
// shown, says memory ran out; the window already open keeps its picture. The new window is
// destroyed after each round, so that the rounds do not add up.
class EveryAllocationTest : public OutOfMemoryTest {
protected:
    template <class Step>
    void FailEachAllocationOf(TForm2*& link, TForm2* keeper, Step step)
    {
        const std::vector<TColor> picture = Picture(keeper);
        for (int n = 1;; ++n) {
            SCOPED_TRACE("allocation " + std::to_string(n));
            TForm2* const before = link;
            const int windows = TopLevelWindows();
            const int failed = AllocationsFailed();
            messages.clear();
            RunHandler(keeper, [&] {  // armed in the handler: the failure is the step's
                FailNthAllocation(n);
                step();
            });
            StopFailingAllocations();
            const bool reached = AllocationsFailed() > failed;
            if (link == before) {
                ASSERT_TRUE(reached);
                EXPECT_EQ(messages, std::vector<std::string>{kOutOfMemoryMessage});
                EXPECT_EQ(TopLevelWindows(), windows);
            } else {
                EXPECT_TRUE(link->Visible());
                EXPECT_EQ(link->Caption().rfind("Lim:1000 Prec:64 P(", 0), 0u) << link->Caption();
                EXPECT_EQ(TopLevelWindows(), windows + 1);
                if (!messages.empty()) {  // the first pass stopped by the failure
                    EXPECT_EQ(messages, std::vector<std::string>{kOutOfMemoryMessage});
                }
                delete link;
                link = before;
            }
            EXPECT_EQ(Picture(keeper), picture);
            if (!reached)
                break;
        }
    }
};

TEST_F(EveryAllocationTest, StartOpensNoWindowOrAWholeOne)
{
    TForm2* first = Start();
    ASSERT_NE(first, nullptr);
    FailEachAllocationOf(Form2, first, [this] { form->Button1Click(form); });
}

TEST_F(EveryAllocationTest, ZoomOpensNoWindowOrAWholeOne)
{
    TForm2* parent = Start();
    ASSERT_NE(parent, nullptr);
    FailEachAllocationOf(parent->Child, parent, [parent] {
        parent->FormMouseDown(parent, mbLeft, TShiftState(ssLeft), 100, 0);
        parent->FormMouseUp(parent, mbLeft, TShiftState(), 300, 1);
    });
}

// A key whose memory fails anywhere leaves the window with a caption that matches its
// settings: the old ones with the old picture, or the new ones.
TEST_F(OutOfMemoryTest, KeyWithAnyOneAllocationFailingKeepsCaptionAndSettingsTogether)
{
    TForm2* w = Start();
    ASSERT_NE(w, nullptr);
    const std::vector<TColor> picture = Picture(w);
    for (int n = 1;; ++n) {
        SCOPED_TRACE("allocation " + std::to_string(n));
        const int failed = AllocationsFailed();
        messages.clear();
        RunHandler(w, [&] {
            FailNthAllocation(n);
            uint16_t key = VK_UP;
            w->FormKeyDown(w, key, {});
        });
        StopFailingAllocations();
        const bool reached = AllocationsFailed() > failed;
        const std::string caption = "Lim:" + std::to_string(w->Settings().Lim) +
            " Prec:64 P(-0.500,-1.200) Len(2.400E+000,1.200E-002)";
        EXPECT_EQ(w->Caption(), caption);
        EXPECT_TRUE(w->Visible());
        if (w->Settings().Lim == 1000) {
            EXPECT_EQ(messages, std::vector<std::string>{kOutOfMemoryMessage});
            EXPECT_EQ(Picture(w), picture);
        }
        if (!reached) {
            EXPECT_TRUE(messages.empty());
            break;
        }
        // Back to the first settings for the next round.
        if (w->Settings().Lim != 1000) {
            uint16_t down = VK_DOWN;
            RunHandler(w, [&] { w->FormKeyDown(w, down, {}); });
        }
        ASSERT_EQ(w->Settings().Lim, 1000);
    }
}

// The compute pool's request for a picture cannot be allocated: no worker helps, no error
// shows, and the pass computes every pixel itself, the same picture as with the workers.
TEST_F(OutOfMemoryTest, PassComputesItselfWhenTheWorkersRequestCannotBeAllocated)
{
    SetComputeThreads(3);
    ASSERT_NE(ComputePool(), nullptr);
    TForm2* helped = Start();
    TForm2* alone = Start();
    ASSERT_NE(helped, alone);
    uint16_t up = VK_UP;
    RunHandler(helped, [&] { helped->FormKeyDown(helped, up, {}); });

    const int failed = AllocationsFailed();
    const int64_t taken = CountsTakenFromPool();
    // The request's slots, one per pixel of the strip: 401 columns of PixH + 1 rows.
    const std::size_t requestBytes =
        sizeof(std::atomic<uint32_t>) * 401 * static_cast<std::size_t>(alone->Settings().PixH + 1);
    RunHandler(alone, [&] {
        FailNextAllocationOf(requestBytes);
        alone->FormKeyDown(alone, up, {});
    });
    EXPECT_EQ(AllocationsFailed(), failed + 1);
    EXPECT_EQ(CountsTakenFromPool(), taken);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(alone->Settings().Lim, 10000);
    EXPECT_EQ(Picture(alone), Picture(helped));
    SetComputeThreads(
        ComputeThreadsFromText(std::getenv("ZEPHRANE_THREADS"), AvailableProcessors()));
}

TEST_F(OutOfMemoryTest, ReserveIsGivenBackForTheBoxAndTakenAgainAfterIt)
{
    ASSERT_TRUE(MemoryReserveHeld());  // the application set it aside
    bool heldDuringBox = true;
    Application->OnException = [&](TObject*, const Exception& e) {
        heldDuringBox = MemoryReserveHeld();
        messages.push_back(e.Message());
    };
    RunHandler(nullptr, [] { throw std::bad_alloc(); });
    EXPECT_FALSE(heldDuringBox);
    EXPECT_TRUE(MemoryReserveHeld());
    EXPECT_EQ(messages, std::vector<std::string>{kOutOfMemoryMessage});

    // Another error leaves the reserve where it is.
    RunHandler(nullptr, [] { throw EIntOverflow(); });
    EXPECT_TRUE(heldDuringBox);
}

// Qt's own code, not a handler of the program, running out of memory while events run.
class QtWorkThatRunsOutOfMemory : public QObject {
protected:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User)
            throw std::bad_alloc();
        return QObject::event(e);
    }
};

TEST_F(OutOfMemoryTest, FailureInQtsOwnCodeOutsideHandlersShowsTheBoxAndEventsGoOn)
{
    QtWorkThatRunsOutOfMemory work;
    bool laterEventRan = false;
    QCoreApplication::postEvent(&work, new QEvent(QEvent::User));
    QTimer::singleShot(0, [&] { laterEventRan = true; });
    Application->ProcessMessages();
    Application->ProcessMessages();
    EXPECT_EQ(messages, std::vector<std::string>{kOutOfMemoryMessage});
    EXPECT_TRUE(laterEventRan);
}

// Reads the modal box once it is up, and closes it as the user would.
struct BoxSeen {
    bool shown = false;
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
};

void ReadAndCloseTheBox(BoxSeen& seen)
{
    QTimer::singleShot(0, [&seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr)
            return;
        seen = {true, box->windowTitle(), box->text(), box->icon(), box->standardButtons()};
        box->accept();
    });
}

struct BoxCase {
    const char* name;
    std::function<void()> raise;
    const char* boxText;
    const char* standardError;  // the line standard error must show ("" for none of ours)
};

void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }

const BoxCase kBoxCases[] = {
    {"OutOfMemory", [] { throw std::bad_alloc(); }, "メモリが不足しています.", ""},
    {"ForeignError", [] { throw std::runtime_error("disk on fire"); },
     "予期しないエラーが発生しました.", "Zephrane: disk on fire\n"},
    {"NoStandardType", [] { throw 42; }, "予期しないエラーが発生しました.",
     "Zephrane: an exception of no standard type\n"},
    {"ProgramError", [] { throw EIntOverflow(); }, "整数のオーバーフロー.", ""},
};

class ErrorBox : public OutOfMemoryTest, public testing::WithParamInterface<BoxCase> {};

TEST_P(ErrorBox, ShowsAJapaneseTextWithTheTitleIconAndButtonOfEveryBox)
{
    Application->OnException = nullptr;
    BoxSeen seen;
    ReadAndCloseTheBox(seen);
    testing::internal::CaptureStderr();
    RunHandler(nullptr, GetParam().raise);
    const std::string standardError = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.title.toStdString(), "ゼフレーン");
    EXPECT_EQ(seen.text.toStdString(), GetParam().boxText);
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    EXPECT_EQ(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // Qt's offscreen platform may add lines of its own.
    if (*GetParam().standardError != '\0')
        EXPECT_NE(standardError.find(GetParam().standardError), std::string::npos) << standardError;
    else
        EXPECT_EQ(standardError.find("Zephrane:"), std::string::npos) << standardError;
    EXPECT_EQ(standardError.find("bad_alloc"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Errors, ErrorBox, testing::ValuesIn(kBoxCases),
                         [](const auto& info) { return std::string(info.param.name); });

// No memory even for the box: the message goes to standard error, the handler returns as after
// a box, and the next error gets its box.
TEST_F(OutOfMemoryTest, BoxThatCannotBeBuiltWritesTheMessageToStandardErrorAndTheProgramGoesOn)
{
    Application->OnException = nullptr;
    BoxSeen seen;
    ReadAndCloseTheBox(seen);  // would close a box, had one been built
    testing::internal::CaptureStderr();
    RunHandler(nullptr, [] {
        FailEveryAllocation();
        throw std::bad_alloc();
    });
    StopFailingAllocations();
    const std::string standardError = testing::internal::GetCapturedStderr();
    EXPECT_NE(standardError.find(std::string(kOutOfMemoryMessage) + "\n"), std::string::npos)
        << standardError;
    EXPECT_TRUE(MemoryReserveHeld());
    QApplication::processEvents();
    EXPECT_FALSE(seen.shown);

    BoxSeen next;
    ReadAndCloseTheBox(next);
    RunHandler(nullptr, [] { throw std::bad_alloc(); });
    EXPECT_TRUE(next.shown);
    EXPECT_EQ(next.text.toStdString(), "メモリが不足しています.");
}

}  // namespace
