// An event storm against the drawing windows: key presses, drags, clicks, closes, repaints and
// Start presses posted to the event queue while render passes run, so that the handlers run
// inside the passes' yields and passes of many windows nest deep on the one call stack.
//
// Every handler of every window is wrapped. The wrappers keep a record, built from the events
// alone, of what each window should look like afterwards; the checks compare it with the
// windows. The platform drops input queued for a window that has since been hidden; the
// wrappers drop (and count) it too, so the record never depends on that. Everything else
// goes through to the program.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/main_form.h"

namespace storm {

// What the storm expects of one drawing window, from the events that reached it.
struct WindowRecord {
    TForm2* window = nullptr;
    int number = 0;           // in order of discovery, for messages
    TForm* opener = nullptr;  // the main form (Start) or the drawing window (zoom) that made it
    int32_t lim = 0;          // limit and precision as the delivered keys make them
    int32_t prec = 0;
    int activePasses = 0;          // passes of this window now on the call stack
    bool firstPassUnseen = false;  // its first pass, run by its creator, is counted by hand
    int zoomsOpened = 0;           // releases here that should each have opened a window
    TForm2* lastChild = nullptr;   // what Child should name
    // Cache entries that a 150-bit pass, suspended in its yield before a pixel while Left
    // switched the window to 64 bits, may still have computed with the 150-bit iteration.
    int fixedPixelsAllowed = 0;
    bool closed = false;        // its close handler has run
    uint64_t stateAtClose = 0;  // cache and canvas when it was first closed
    // The cache's entries, column by column, when it was first closed: the window gives the
    // cache back once no pass of it is left.
    std::vector<int32_t> cacheAtClose;
};

struct Options {
    uint32_t seed = 1;
    int events = 2500;     // input events to post in all
    int maxWindows = 110;  // no zoom or Start once this many windows exist
    int minPeak = 20;      // a wave of nesting deepens to a depth drawn from minPeak..maxPeak
    int maxPeak = 40;
};

// Counts of what the storm did, to show that it exercised what it was meant to.
struct Tally {
    int keys = 0, rights = 0, lefts = 0, enters = 0, exposes = 0;
    int zoomDrags = 0, lineZooms = 0, failingZooms = 0;
    int clicks = 0, otherDrags = 0, closes = 0, starts = 0;
    int droppedInputs = 0;       // input that reached a hidden window
    int closedWhilePassing = 0;  // closes of a window with a pass on the stack
    // Handlers run between a left press and its release. A drag's events are posted together
    // and none of its handlers yields, so none should; otherwise a pass could plot under the
    // band, whose erasure inverts those pixels, and the canvas would not show the cache.
    int bandInterleavings = 0;
    int waves = 0;
    int chainClosed = 0;  // windows in the chain that closing the main form closed
};

class Storm {
public:
    explicit Storm(const Options& options);
    ~Storm();  // destroys the main form and with it every drawing window
    Storm(const Storm&) = delete;
    Storm& operator=(const Storm&) = delete;

    void Run();

    TForm1* MainForm() const { return form1_; }
    const std::vector<std::unique_ptr<WindowRecord>>& Windows() const { return windows_; }
    int MaxDepth() const { return maxDepth_; }
    int Posted() const { return posted_; }
    int StartsOpened() const { return startsOpened_; }
    bool MainClosed() const { return mainClosed_; }
    TForm2* LastStart() const { return lastStart_; }
    const std::vector<std::string>& ExpectedErrors() const { return expectedErrors_; }
    const std::vector<std::string>& Violations() const { return violations_; }
    const Tally& Counts() const { return tally_; }

private:
    // A Start press or a zoom release that is opening a window: its first pass runs before
    // the handler returns, out of the wrappers' sight.
    struct CreatorFrame {
        TForm* parent;
        int32_t lim, prec;  // what the new window inherits
        TForm2* created = nullptr;
        bool ended = false;
    };
    enum class Kind {
        Up,
        Down,
        Left,
        Right,
        Enter,
        Expose,
        Esc,
        CloseBox,
        OtherKey,
        Zoom,
        Click,
        RightDrag,
        MiddleDrag,
        Hover,
        Start,
        Count
    };

    // Bookkeeping at the entry of every wrapper and step.
    void Enter(const WindowRecord* target, bool partOfBand);
    void Discover();
    void Register(TForm2* window, TForm* parent);
    void Wrap(WindowRecord& record);
    void WrapMainForm();
    void PushFrame(TForm* parent, int32_t lim, int32_t prec);
    void PopFrame();
    void PassBegins(WindowRecord& record);
    void PassEnds(WindowRecord& record);
    void CheckClosedStayHidden();
    void Violation(const std::string& what);

    // The storm itself: a chain of steps, each posting a few events and the next step.
    void Tick();
    void PostStep();
    void Step();
    void TryResume();
    bool PostRandomEvent();
    WindowRecord* PickTarget();
    WindowRecord* ShownEndOfChain();
    void PostZoomDrag(WindowRecord& record, bool mayBeLine);
    void PostButtonDrag(WindowRecord& record, TMouseButton button);
    int Uniform(int lo, int hi);
    bool Chance(double p);

    Options options_;
    std::mt19937 rng_;
    std::unique_ptr<TComponent> owner_;
    TForm1* form1_ = nullptr;
    std::vector<std::unique_ptr<WindowRecord>> windows_;
    std::unordered_map<TForm2*, WindowRecord*> records_;
    std::vector<CreatorFrame> frames_;

    int depth_ = 0;
    int maxDepth_ = 0;
    int posted_ = 0;
    int closeMainAt_ = 0;  // the main form is closed once this many events are posted
    bool closeMainPosted_ = false;
    bool leadUpStarted_ = false;
    bool mainClosed_ = false;
    int startsOpened_ = 0;
    TForm2* lastStart_ = nullptr;

    bool ticking_ = false;
    bool tickPending_ = false;
    int pendingSteps_ = 0;
    bool exhausted_ = false;
    bool parked_ = false;  // the chain stopped at its peak; passes unwind to resumeAt_
    int peak_ = 0;
    int resumeAt_ = 0;

    WindowRecord* bandOwner_ = nullptr;  // the window between a left press and its release
    std::vector<std::string> expectedErrors_;
    std::vector<std::string> violations_;
    Tally tally_;
};

// FNV-1a over a window's cache and canvas.
uint64_t WindowStateHash(TForm2& window);

}  // namespace storm
