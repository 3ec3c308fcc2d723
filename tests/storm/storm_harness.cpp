#include "storm_harness.h"

#include <algorithm>
#include <array>
#include <functional>

#include "platform/forms/application.h"
#include "tests/support/synthetic_input.h"

namespace storm {

namespace {

constexpr int32_t kStartLimit = 1000;
constexpr int32_t kStartPrecision = 64;
constexpr int32_t kHighPrecision = 150;
constexpr int kMaxViolationsKept = 40;
// Esc and the close box spare the last few shown windows, which the checks afterwards look at.
constexpr int kFewestShown = 12;
constexpr int kLeadUpEvents = 400;
constexpr int kWindowsForLeadUp = 25;
constexpr double kLineSelectionChance = 0.08;
constexpr double kFailingZoomChance = 0.1;

const char* const kZeroDivideMessage = "0 による浮動小数点数除算";
const char* const kInvalidOpMessage = "不正な浮動小数点数演算命令";

// Keys that are no command of a drawing window: letters, a digit, space, Tab, navigation,
// a function key and a lone modifier.
constexpr std::array<uint16_t, 10> kOtherKeys{'A', 'Z', '7', 32, 9, 36, 46, 34, 113, 16};

bool OnePixelWideOrHigh(const TForm2& window)
{
    return window.Settings().PixW == 0 || window.Settings().PixH == 0;
}

// Runs a function when the scope ends, also when a handler's error unwinds through it.
template <class F> class AtExit {
public:
    explicit AtExit(F f) : f_(std::move(f)) {}
    ~AtExit() { f_(); }
    AtExit(const AtExit&) = delete;
    AtExit& operator=(const AtExit&) = delete;

private:
    F f_;
};

}  // namespace

uint64_t WindowStateHash(TForm2& window)
{
    uint64_t hash = 1469598103934665603ull;
    auto mix = [&hash](uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            hash ^= (value >> (8 * i)) & 0xFFu;
            hash *= 1099511628211ull;
        }
    };
    for (const auto& column : window.Cache)
        for (int32_t entry : column)
            mix(static_cast<uint32_t>(entry));
    for (int y = 0; y < TCanvas::Height; ++y)
        for (int x = 0; x < TCanvas::Width; ++x)
            mix(static_cast<uint32_t>(window.Canvas()->Pixel(x, y)));
    return hash;
}

Storm::Storm(const Options& options)
    : options_(options), rng_(options.seed), owner_(std::make_unique<TComponent>(nullptr))
{
    form1_ = new TForm1(owner_.get());
    form1_->FormCreate(form1_);
    WrapMainForm();
    closeMainAt_ = Uniform(options_.events * 6 / 10, options_.events * 9 / 10);
}

Storm::~Storm()
{
    owner_.reset();
    Form2 = nullptr;
}

int Storm::Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

bool Storm::Chance(double p) { return std::bernoulli_distribution(p)(rng_); }

void Storm::Violation(const std::string& what)
{
    if (static_cast<int>(violations_.size()) < kMaxViolationsKept)
        violations_.push_back(what);
}

// ---- Records and wrappers ----------------------------------------------------------------

void Storm::Enter(const WindowRecord* target, bool partOfBand)
{
    // The handler may start a pass; a post now makes that pass's first yield run what is
    // queued (see Tick).
    if (ticking_)
        PostCall([] {});
    if (bandOwner_ != nullptr && !(partOfBand && target == bandOwner_))
        ++tally_.bandInterleavings;
    Discover();
}

// Every window is linked from Form2 or from its parent's Child from its creation until the
// next Start or zoom of the same opener, and every such handler enters here first.
void Storm::Discover()
{
    if (Form2 != nullptr && records_.count(Form2) == 0)
        Register(Form2, form1_);
    for (size_t i = 0; i < windows_.size(); ++i) {
        TForm2* parent = windows_[i]->window;
        if (parent->Child != nullptr && records_.count(parent->Child) == 0)
            Register(parent->Child, parent);
    }
}

void Storm::Register(TForm2* window, TForm* parent)
{
    CreatorFrame* frame = nullptr;
    for (auto it = frames_.rbegin(); it != frames_.rend(); ++it) {
        if (it->parent == parent && it->created == nullptr) {
            frame = &*it;
            break;
        }
    }
    auto record = std::make_unique<WindowRecord>();
    record->window = window;
    record->number = static_cast<int>(windows_.size()) + 1;
    record->opener = parent;
    if (frame != nullptr) {
        frame->created = window;
        record->lim = frame->lim;
        record->prec = frame->prec;
        if (!frame->ended) {
            record->activePasses = 1;
            record->firstPassUnseen = true;
            maxDepth_ = std::max(maxDepth_, ++depth_);
        }
    } else {
        Violation("window " + std::to_string(record->number) +
                  " appeared outside every Start and zoom");
        record->lim = window->Settings().Lim;
        record->prec = window->Settings().Prec;
    }
    if (parent == form1_)
        lastStart_ = window;
    else
        records_.at(static_cast<TForm2*>(parent))->lastChild = window;
    Wrap(*record);
    records_[window] = record.get();
    windows_.push_back(std::move(record));
}

void Storm::PushFrame(TForm* parent, int32_t lim, int32_t prec)
{
    frames_.push_back(CreatorFrame{parent, lim, prec});
}

void Storm::PopFrame()
{
    frames_.back().ended = true;
    Discover();  // a window whose first pass never yielded to a handler is found only now
    const CreatorFrame frame = frames_.back();
    frames_.pop_back();
    if (frame.created != nullptr) {
        WindowRecord& record = *records_.at(frame.created);
        if (record.firstPassUnseen) {
            record.firstPassUnseen = false;
            --record.activePasses;
            --depth_;
        }
    }
    TryResume();
}

void Storm::PassBegins(WindowRecord& record)
{
    if (record.window->Closing)
        Violation("a pass began in closed window " + std::to_string(record.number));
    ++record.activePasses;
    maxDepth_ = std::max(maxDepth_, ++depth_);
}

void Storm::PassEnds(WindowRecord& record)
{
    --record.activePasses;
    --depth_;
    TryResume();
}

void Storm::CheckClosedStayHidden()
{
    for (const auto& record : windows_) {
        TForm2* window = record->window;
        if (window->Closing != record->closed)
            Violation("window " + std::to_string(record->number) +
                      (window->Closing ? " is Closing without its close handler"
                                       : " lost its Closing flag"));
        if (window->Closing && window->Visible())
            Violation("closed window " + std::to_string(record->number) + " is visible again");
        // Until a closed window gives its memory back, nothing draws or caches in it.
        if (record->closed && !window->Cache.Released() &&
            WindowStateHash(*window) != record->stateAtClose)
            Violation("closed window " + std::to_string(record->number) + " changed");
    }
}

void Storm::Wrap(WindowRecord& record)
{
    TForm2* window = record.window;
    WindowRecord* r = &record;

    const TNotifyEvent paint = window->OnPaint;
    window->OnPaint = [this, r, paint](TObject* sender) {
        Enter(r, false);
        PassBegins(*r);
        AtExit end([this, r] { PassEnds(*r); });
        paint(sender);
    };

    const TKeyEvent key = window->OnKeyDown;
    window->OnKeyDown = [this, r, key](TObject* sender, uint16_t& vk, TShiftState shift) {
        Enter(r, false);
        if (!r->window->Visible()) {
            ++tally_.droppedInputs;
            return;
        }
        ++tally_.keys;
        switch (vk) {
        case VK_UP:
            r->lim = static_cast<int32_t>(
                std::min<int64_t>(int64_t{r->lim} * 10, TPictureSettings::MaxLim));
            break;
        case VK_DOWN: r->lim = std::max(r->lim / 10, 1); break;
        case VK_RIGHT:
            r->prec = kHighPrecision;
            ++tally_.rights;
            break;
        case VK_LEFT:
            // Each 150-bit pass of this window on the stack may be waiting in the yield
            // before a pixel; it computes that pixel with 150 bits when it resumes.
            if (r->window->Settings().Prec > kStartPrecision)
                r->fixedPixelsAllowed += r->activePasses;
            r->prec = kStartPrecision;
            ++tally_.lefts;
            break;
        case VK_RETURN: ++tally_.enters; break;
        default: break;
        }
        key(sender, vk, shift);
    };

    const TMouseEvent down = window->OnMouseDown;
    window->OnMouseDown = [this, r, down](TObject* sender, TMouseButton button, TShiftState shift,
                                          int x, int y) {
        Enter(r, false);
        if (!r->window->Visible()) {
            ++tally_.droppedInputs;
            return;
        }
        if (button == mbLeft)
            bandOwner_ = r;
        down(sender, button, shift, x, y);
    };

    const TMouseMoveEvent move = window->OnMouseMove;
    window->OnMouseMove = [this, r, move](TObject* sender, TShiftState shift, int x, int y) {
        Enter(r, true);
        if (!r->window->Visible()) {
            ++tally_.droppedInputs;
            return;
        }
        move(sender, shift, x, y);
    };

    const TMouseEvent up = window->OnMouseUp;
    window->OnMouseUp = [this, r, up](TObject* sender, TMouseButton button, TShiftState shift,
                                      int x, int y) {
        Enter(r, true);
        if (button == mbLeft && bandOwner_ == r)
            bandOwner_ = nullptr;
        TForm2* w = r->window;
        if (!w->Visible()) {
            ++tally_.droppedInputs;
            return;
        }
        if (button != mbLeft || (x == w->DragStartX && y == w->DragStartY)) {
            up(sender, button, shift, x, y);
            return;
        }
        if (w->Settings().PixW == 0 || w->Settings().PixH == 0) {
            // The zoom divides by the zero side: 0/0 when the selection starts at its edge.
            const int nearEdge =
                w->Settings().PixW == 0 ? std::min(x, w->DragStartX) : std::min(y, w->DragStartY);
            expectedErrors_.push_back(nearEdge != 0 ? kZeroDivideMessage : kInvalidOpMessage);
            up(sender, button, shift, x, y);
            return;
        }
        ++r->zoomsOpened;
        PushFrame(w, r->lim, r->prec);
        AtExit pop([this] { PopFrame(); });
        up(sender, button, shift, x, y);
    };

    const TCloseEvent close = window->OnClose;
    window->OnClose = [this, r, close](TObject* sender, TCloseAction& action) {
        Enter(r, false);
        const bool first = !r->closed;
        if (first) {  // before the close handler, which may give the memory back at once
            r->stateAtClose = WindowStateHash(*r->window);
            for (const auto& column : r->window->Cache)
                r->cacheAtClose.insert(r->cacheAtClose.end(), std::begin(column), std::end(column));
        }
        close(sender, action);
        if (!first)
            return;
        r->closed = true;
        ++tally_.closes;
        if (r->activePasses > 0)
            ++tally_.closedWhilePassing;
    };
}

void Storm::WrapMainForm()
{
    const TNotifyEvent start = form1_->Button1->OnClick;
    form1_->Button1->OnClick = [this, start](TObject* sender) {
        Enter(nullptr, false);
        if (!form1_->Visible()) {
            ++tally_.droppedInputs;
            return;
        }
        ++startsOpened_;
        ++tally_.starts;
        PushFrame(form1_, kStartLimit, kStartPrecision);
        AtExit pop([this] { PopFrame(); });
        start(sender);
    };

    const TNotifyEvent exit = form1_->Button2->OnClick;
    form1_->Button2->OnClick = [this, exit](TObject* sender) {
        Enter(nullptr, false);
        if (!form1_->Visible()) {
            ++tally_.droppedInputs;
            return;
        }
        exit(sender);
    };

    const TCloseEvent close = form1_->OnClose;
    form1_->OnClose = [this, close](TObject* sender, TCloseAction& action) {
        Enter(nullptr, false);
        std::vector<WindowRecord*> chain;
        for (TForm2* w = Form2; w != nullptr && chain.size() <= windows_.size(); w = w->Child)
            chain.push_back(records_.at(w));
        close(sender, action);
        mainClosed_ = true;
        tally_.chainClosed = std::max(tally_.chainClosed, static_cast<int>(chain.size()));
        if (Form2 != nullptr)
            Violation("Form2 still names a window after the main form closed");
        for (WindowRecord* record : chain) {
            TForm2* w = record->window;
            if (!w->Closing || w->Visible() || w->Child != nullptr)
                Violation("window " + std::to_string(record->number) +
                          " of the closed chain is not closed and unlinked");
            record->lastChild = nullptr;
        }
    };
}

// ---- The storm ---------------------------------------------------------------------------

void Storm::PostStep()
{
    ++pendingSteps_;
    PostCall([this] {
        --pendingSteps_;
        Step();
    });
}

// Runs inside a yield (or at the top when nothing is running): posts a few events and the
// next step, which the next yield runs, so every event that starts a pass nests one level
// deeper. At the wave's peak the chain stops and the passes unwind until TryResume.
void Storm::Step()
{
    Enter(nullptr, false);
    CheckClosedStayHidden();
    if (exhausted_)
        return;
    if (posted_ >= options_.events) {
        exhausted_ = true;
        return;
    }
    if (depth_ >= peak_) {
        parked_ = true;
        resumeAt_ = Uniform(0, std::max(0, peak_ - 5));
        return;
    }
    const int events = Uniform(1, 3);
    for (int i = 0; i < events; ++i) {
        if (!PostRandomEvent()) {
            exhausted_ = true;
            return;
        }
    }
    PostStep();
}

void Storm::TryResume()
{
    if (!parked_ || exhausted_ || depth_ > resumeAt_)
        return;
    parked_ = false;
    peak_ = Uniform(options_.minPeak, options_.maxPeak);
    ++tally_.waves;
    PostStep();
}

// Half the time a window with a pass on the stack, so that its own suspended passes see
// the command; else any shown window.
WindowRecord* Storm::PickTarget()
{
    std::vector<WindowRecord*> shown, passing;
    for (const auto& record : windows_) {
        if (!record->window->Visible())
            continue;
        shown.push_back(record.get());
        if (record->activePasses > 0)
            passing.push_back(record.get());
    }
    if (shown.empty())
        return nullptr;
    const auto& pool = !passing.empty() && Chance(0.5) ? passing : shown;
    return pool[static_cast<size_t>(Uniform(0, static_cast<int>(pool.size()) - 1))];
}

WindowRecord* Storm::ShownEndOfChain()
{
    WindowRecord* end = nullptr;
    size_t links = 0;
    for (TForm2* w = Form2; w != nullptr && links <= windows_.size(); w = w->Child, ++links) {
        auto found = records_.find(w);
        if (found != records_.end() && w->Visible())
            end = found->second;
    }
    return end;
}

bool Storm::PostRandomEvent()
{
    if (!closeMainPosted_ && posted_ >= closeMainAt_) {
        closeMainPosted_ = true;
        if (Chance(0.5)) {
            PostCloseBox(form1_);
            posted_ += 1;
        } else {
            PostClick(form1_->Button2);
            posted_ += 2;
        }
        return true;
    }

    // The lead-up to the main form's close: one Start, then zooms mostly along its chain and
    // no close, so that the close has a long chain to close. Windows are kept back for it.
    const bool leadUp = !closeMainPosted_ && posted_ >= closeMainAt_ - kLeadUpEvents;
    if (leadUp && !leadUpStarted_) {
        leadUpStarted_ = true;
        PostClick(form1_->Button1);
        posted_ += 2;
        return true;
    }
    const int windowLimit = options_.maxWindows - (leadUpStarted_ ? 0 : kWindowsForLeadUp);
    const bool canCreate = static_cast<int>(windows_.size()) < windowLimit;
    const bool canStart = canCreate && form1_->Visible() && !leadUpStarted_;
    int shown = 0;
    for (const auto& record : windows_)
        shown += record->window->Visible() ? 1 : 0;
    const bool canClose = shown >= kFewestShown && !leadUp;
    WindowRecord* target = PickTarget();
    if (target == nullptr) {
        if (!canStart)
            return false;
        PostClick(form1_->Button1);
        posted_ += 2;
        return true;
    }

    std::array<double, static_cast<size_t>(Kind::Count)> weights{};
    auto weight = [&weights](Kind kind) -> double& { return weights[static_cast<size_t>(kind)]; };
    weight(Kind::Up) = 6;
    weight(Kind::Down) = 6;
    weight(Kind::Left) = 5;
    weight(Kind::Right) = 3;
    weight(Kind::Enter) = 6;
    weight(Kind::Expose) = 4;
    weight(Kind::Esc) = canClose ? 1.5 : 0;
    weight(Kind::CloseBox) = canClose ? 1 : 0;
    weight(Kind::OtherKey) = 4;
    weight(Kind::Zoom) = canCreate ? 3 : 0;
    weight(Kind::Click) = 3;
    weight(Kind::RightDrag) = 1.5;
    weight(Kind::MiddleDrag) = 1.5;
    weight(Kind::Hover) = 2;
    weight(Kind::Start) = canStart ? 1 : 0;
    const auto kind =
        static_cast<Kind>(std::discrete_distribution<int>(weights.begin(), weights.end())(rng_));

    TForm2* w = target->window;
    auto key = [&](uint16_t vk) {
        // Modifiers are ignored by the drawing window's keys.
        const unsigned shift = Chance(0.8) ? 0u : (Chance(0.5) ? ssShift : ssCtrl);
        PostKeyDown(w, vk, TShiftState(shift));
        posted_ += 1;
    };
    switch (kind) {
    case Kind::Up: key(VK_UP); break;
    case Kind::Down: key(VK_DOWN); break;
    case Kind::Left: key(VK_LEFT); break;
    case Kind::Right: key(VK_RIGHT); break;
    case Kind::Enter: key(VK_RETURN); break;
    case Kind::Esc: key(VK_ESCAPE); break;
    case Kind::OtherKey:
        key(kOtherKeys[static_cast<size_t>(Uniform(0, int{kOtherKeys.size()} - 1))]);
        break;
    case Kind::CloseBox:
        PostCloseBox(w);
        posted_ += 1;
        break;
    case Kind::Expose: {
        // The platform repainting a shown window, as when a window covering it moves away.
        ++pendingSteps_;
        PostCall([this, target] {
            --pendingSteps_;
            Enter(nullptr, false);
            if (!target->window->Visible())
                return;
            ++tally_.exposes;
            target->window->Repaint();
        });
        posted_ += 1;
        break;
    }
    case Kind::Zoom: {
        // Often in the newest window of the chain that closing the main form closes, so that
        // chain grows long; now and then in a window one pixel wide or high, where it fails.
        WindowRecord* end = Chance(leadUp ? 0.8 : 0.4) ? ShownEndOfChain() : nullptr;
        if (end != nullptr && !OnePixelWideOrHigh(*end->window)) {
            PostZoomDrag(*end, /*mayBeLine=*/false);
            break;
        }
        if (Chance(kFailingZoomChance)) {
            for (const auto& record : windows_) {
                if (record->window->Visible() && OnePixelWideOrHigh(*record->window)) {
                    target = record.get();
                    break;
                }
            }
        }
        PostZoomDrag(*target, /*mayBeLine=*/true);
        break;
    }
    case Kind::Click: {
        const int x = Uniform(0, 399), y = Uniform(0, 399);
        PostMouseDown(w, mbLeft, x, y);
        PostMouseUp(w, mbLeft, x, y, TShiftState(ssLeft));
        posted_ += 2;
        ++tally_.clicks;
        break;
    }
    case Kind::RightDrag: PostButtonDrag(*target, mbRight); break;
    case Kind::MiddleDrag: PostButtonDrag(*target, mbMiddle); break;
    case Kind::Hover: {
        const int moves = Uniform(1, 2);
        for (int i = 0; i < moves; ++i)
            PostMouseMove(w, Uniform(0, 399), Uniform(0, 399), TShiftState());
        posted_ += moves;
        break;
    }
    case Kind::Start:
        PostClick(form1_->Button1);
        posted_ += 2;
        break;
    case Kind::Count: break;
    }
    return true;
}

// A selection inside the picture, wide and at most four rows high, so that the zoom window
// is again a strip a few rows high: every pass stays small, and the view stays inside the
// first one, where every point escapes within a few dozen iterations whatever the limit.
// Now and then the selection is a line, which opens a window one pixel wide or high; a zoom
// in such a window fails with a floating-point error, and the drag there is made anyway.
void Storm::PostZoomDrag(WindowRecord& record, bool mayBeLine)
{
    TForm2* w = record.window;
    const int pixW = w->Settings().PixW, pixH = w->Settings().PixH;
    int pressX, pressY, releaseX, releaseY;
    if (OnePixelWideOrHigh(*w)) {
        pressX = Uniform(0, 399);
        pressY = Uniform(0, 399);
        do {
            releaseX = Uniform(0, 399);
            releaseY = Uniform(0, 399);
        } while (releaseX == pressX && releaseY == pressY);
        if (Chance(0.3))  // the selection starts at the zero side's edge: 0/0
            (pixW == 0 ? pressX : pressY) = 0;
        ++tally_.failingZooms;
    } else if (pixW < 60) {  // no wide selection fits: a drag that opens nothing instead
        PostButtonDrag(record, mbRight);
        return;
    } else {
        const bool line = mayBeLine && Chance(kLineSelectionChance);
        const int height = line && Chance(0.5) ? 0 : Uniform(1, std::min(pixH, 4));
        const int width = line && height != 0 ? 0
                                              : Uniform(std::min(50 * std::max(height, 1), pixW),
                                                        std::min(200 * std::max(height, 1), pixW));
        const int x0 = Uniform(0, pixW - width), y0 = Uniform(0, pixH - height);
        const bool fromRight = Chance(0.5), fromBottom = Chance(0.5);
        pressX = fromRight ? x0 + width : x0;
        releaseX = fromRight ? x0 : x0 + width;
        pressY = fromBottom ? y0 + height : y0;
        releaseY = fromBottom ? y0 : y0 + height;
        tally_.lineZooms += line ? 1 : 0;
    }

    PostMouseDown(w, mbLeft, pressX, pressY);
    int moves = Uniform(0, 3);
    for (int i = 0; i < moves; ++i)  // with the capture, moves may leave the client area
        PostMouseMove(w, Uniform(-40, 440), Uniform(-40, 440), TShiftState(ssLeft));
    if (Chance(0.5)) {
        PostMouseMove(w, releaseX, releaseY, TShiftState(ssLeft));
        ++moves;
    }
    PostMouseUp(w, mbLeft, releaseX, releaseY, TShiftState(ssLeft));
    posted_ += moves + 2;
    ++tally_.zoomDrags;
}

void Storm::PostButtonDrag(WindowRecord& record, TMouseButton button)
{
    TForm2* w = record.window;
    const TShiftState held(button == mbRight ? ssRight : ssMiddle);
    PostMouseDown(w, button, Uniform(0, 399), Uniform(0, 399));
    const int moves = Uniform(1, 3);
    for (int i = 0; i < moves; ++i)
        PostMouseMove(w, Uniform(-40, 440), Uniform(-40, 440), held);
    PostMouseUp(w, button, Uniform(0, 399), Uniform(0, 399), held);
    posted_ += moves + 2;
    ++tally_.otherDrags;
}

// The repaint requests of the platform's frame clock are posted at times that depend on the
// clock. A call that posts itself again at every delivery gives every yield the same shape
// of queue whatever the clock did, so that a seed always gives the same storm.
void Storm::Tick()
{
    tickPending_ = false;
    if (!ticking_)
        return;
    tickPending_ = true;
    PostCall([this] { Tick(); });
}

void Storm::Run()
{
    ticking_ = true;
    Tick();
    form1_->Show();
    peak_ = Uniform(options_.minPeak, options_.maxPeak);
    ++tally_.waves;
    PostStep();
    for (long rounds = 0; !exhausted_ || pendingSteps_ > 0; ++rounds) {
        if (rounds > 10'000'000) {
            Violation("the storm did not come to an end");
            break;
        }
        if (depth_ != 0)
            Violation("passes still counted at the top: " + std::to_string(depth_));
        TryResume();
        // From the top, either the main loop runs what is queued, or the platform repaints a
        // window, whose pass then runs it in its yields.
        WindowRecord* target = pendingSteps_ > 0 && Chance(0.5) ? PickTarget() : nullptr;
        if (target != nullptr) {
            Enter(nullptr, false);
            target->window->Repaint();
        } else {
            Application->ProcessMessages();
        }
    }
    // What is still queued: the last events, and the steps, which now end at once.
    for (int i = 0; i < 5; ++i)
        Application->ProcessMessages();
    ticking_ = false;
    while (tickPending_)
        Application->ProcessMessages();
    Discover();
    CheckClosedStayHidden();
}

}  // namespace storm
