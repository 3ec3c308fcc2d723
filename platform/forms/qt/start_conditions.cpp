#include "platform/forms/qt/start_conditions.h"

#include <QAccessible>
#include <QBackingStore>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include <dirent.h>
#include <dlfcn.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/resource.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <new>
#include <string>

#include "platform/forms/canvas.h"

namespace {

constexpr long kPlenty = std::numeric_limits<long>::max();

bool IsSet(const char* value) { return value != nullptr && value[0] != '\0'; }

std::string_view Trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\n\r\f\v");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\n\r\f\v");
    return text.substr(first, last - first + 1);
}

// A factor as Qt reads it (a decimal number, spaces around it allowed) that lies in (0, 1).
bool IsFactorBelowOne(std::string_view text)
{
    text = Trimmed(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    double factor = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), factor);
    return error == std::errc() && end == text.data() + text.size() && factor > 0 && factor < 1;
}

// The open-file limit the kernel allows at most when the hard limit is unlimited.
rlim_t SystemOpenFileCeiling()
{
    std::ifstream file("/proc/sys/fs/nr_open");
    unsigned long value = 0;
    return file >> value ? static_cast<rlim_t>(value) : 0;
}

// The descriptors open below `limit`: one a process inherited above its limit takes no number
// the limit leaves.
long OpenFileDescriptorsBelow(rlim_t limit)
{
    DIR* folder = opendir("/proc/self/fd");
    if (folder == nullptr)
        return -1;
    const int own = dirfd(folder);
    long count = 0;
    while (const dirent* entry = readdir(folder)) {
        char* end = nullptr;
        const unsigned long number = std::strtoul(entry->d_name, &end, 10);
        if (entry->d_name[0] != '.' && *end == '\0' && number < limit &&
            number != static_cast<unsigned long>(own))
            ++count;
    }
    closedir(folder);
    return count;
}

void* DoNothing(void*) { return nullptr; }

// Fontconfig reads its configuration and font caches once, with several files open at a time,
// and Qt has it do so only once its own descriptors are taken: with few left, it then settles
// for another font. Read here, before Qt starts, the fonts are the usual ones. Fontconfig is
// Qt's own library; it is found at run time, so the build needs no headers of it.
void LoadFontConfiguration()
{
    void* library = dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_GLOBAL);
    if (library == nullptr)
        return;
    if (auto* init = reinterpret_cast<int (*)()>(dlsym(library, "FcInit")))
        init();
}

const char* const kThreadRefused =
    "cannot start: the system refuses to start a thread (a process or memory limit?)";

QtMessageHandler previousHandler = nullptr;

// Qt goes on after a thread of its own failed to start, and later waits for it forever: while
// Qt starts, that failure ends the program instead.
void EndOnQtThreadRefused(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (text.startsWith(QLatin1String("QThread::start: Thread creation error")))
        CannotStart(kThreadRefused);
    if (previousHandler != nullptr)
        previousHandler(type, context, text);
}

void WatchQtThreadStarts() { previousHandler = qInstallMessageHandler(EndOnQtThreadRefused); }

void SetAsideScaleFactorsBelowOne()
{
    std::string note;
    for (const char* name : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS"}) {
        const char* value = std::getenv(name);
        if (value == nullptr)
            continue;
        const std::string raised = std::string(name) == "QT_SCALE_FACTOR"
            ? ScaleFactorAtLeastOne(value)
            : ScreenScaleFactorsAtLeastOne(value);
        if (raised == value)
            continue;
        note += (note.empty() ? "" : ", ") + std::string(name) + "=" + value;
        setenv(name, raised.c_str(), 1);
    }
    if (!note.empty())
        std::fprintf(stderr,
                     "Zephrane: %s: a factor below 1 crops the fixed-size windows, so 1 is used "
                     "in its place\n",
                     note.c_str());
}

}  // namespace

void RaiseOpenFileLimit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == limit.rlim_max)
        return;
    rlim_t wanted = limit.rlim_max;
    // An unlimited hard limit cannot be the soft one: the kernel's ceiling is.
    if (wanted == RLIM_INFINITY) {
        wanted = SystemOpenFileCeiling();
        if (wanted <= limit.rlim_cur)
            return;
    }
    limit.rlim_cur = wanted;
    setrlimit(RLIMIT_NOFILE, &limit);
}

long FreeFileDescriptors()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur > static_cast<rlim_t>(kPlenty))
        return kPlenty;
    const long open = OpenFileDescriptorsBelow(limit.rlim_cur);
    if (open < 0)
        return kPlenty;
    return static_cast<long>(limit.rlim_cur) - open;
}

std::string ScaleFactorAtLeastOne(std::string_view value)
{
    return IsFactorBelowOne(value) ? "1" : std::string(value);
}

std::string ScreenScaleFactorsAtLeastOne(std::string_view value)
{
    // "factor;factor;..." by screen order or "name=factor;..." by screen name, as Qt reads it.
    std::string result;
    size_t start = 0;
    while (true) {
        const size_t end = std::min(value.find(';', start), value.size());
        const std::string_view entry = value.substr(start, end - start);
        const size_t equals = entry.rfind('=');
        const size_t factorAt = equals == std::string_view::npos || equals == 0 ? 0 : equals + 1;
        result += IsFactorBelowOne(entry.substr(factorAt))
            ? std::string(entry.substr(0, factorAt)) + "1"
            : std::string(entry);
        if (end == value.size())
            return result;
        result += ';';
        start = end + 1;
    }
}

bool AddressSpaceLeft(std::size_t bytes)
{
    void* block = mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (block == MAP_FAILED)
        return false;
    munmap(block, bytes);
    return true;
}

bool ThreadCanStart()
{
    pthread_t thread;
    if (pthread_create(&thread, nullptr, DoNothing, nullptr) != 0)
        return false;
    pthread_join(thread, nullptr);
    return true;
}

void PrepareQtStart()
{
    RaiseOpenFileLimit();
    const long free = FreeFileDescriptors();
    if (free < kFdsToStart)
        CannotStart("too few file descriptors to start (" + std::to_string(free) +
                    " free under the limit of open files, at least " +
                    std::to_string(kFdsToStart) + " needed): raise it with ulimit -n");
    if (free < kFdsForSharedMemory) {
        if (!IsSet(std::getenv("QT_XCB_NO_MITSHM")))
            setenv("QT_XCB_NO_MITSHM", "1", 1);
        LoadFontConfiguration();
    }
    if (!AddressSpaceLeft(kAddressSpaceToStart))
        CannotStart("too little memory to start: an address-space limit leaves less than the " +
                    std::to_string(kAddressSpaceToStart >> 20) + " MiB Qt and the main form need");
    if (!ThreadCanStart())
        CannotStart(kThreadRefused);
    WatchQtThreadStarts();
    SetAsideScaleFactorsBelowOne();
}

void CheckQtThreadsCanStart()
{
    if (!ThreadCanStart())
        CannotStart(kThreadRefused);
    // With few descriptors, the Japanese font file is read now, while one is free: once the
    // bridge's thread has taken its own there may be none left, and every character would
    // show as a box. Qt keeps the face it read for the forms' labels.
    if (FreeFileDescriptors() < kFdsForSharedMemory)
        QFontMetrics(QGuiApplication::font()).boundingRect(QStringLiteral("あ"));
    // Qt's accessibility bridge starts its D-Bus thread the first time anything asks whether
    // accessibility is on, and waits for that thread forever when it cannot start: asked here,
    // right after a thread could start, rather than later with less memory left.
    QAccessible::isActive();
    // Every thread Qt starts on its own has started by now.
    qInstallMessageHandler(previousHandler);
}

void CheckQtCanPaint()
{
    // A hidden window the size of a form, painted once through its backing store as a shown
    // one would be: a screen depth Qt has no image format for, or memory too short for the
    // image, leaves the painter inactive, and every window would stay black.
    bool painted = false;
    try {
        QWindow window;
        window.setSurfaceType(QSurface::RasterSurface);
        window.resize(TCanvas::Width, TCanvas::Height);
        window.create();
        QBackingStore store(&window);
        store.resize(window.size());
        const QRect area(QPoint(0, 0), window.size());
        store.beginPaint(area);
        if (QPaintDevice* device = store.paintDevice();
            device != nullptr && device->paintEngine() != nullptr) {
            QPainter painter(device);
            painted = painter.isActive();
            if (painted)
                painter.fillRect(area, Qt::black);
        }
        store.endPaint();
    } catch (const std::bad_alloc&) {
        CannotStart("too little memory to start: no memory to paint a window");
    }
    if (painted)
        return;
    if (QScreen* screen = QGuiApplication::primaryScreen(); screen != nullptr && screen->depth() < 15)
        CannotStart("cannot draw on a screen of " + std::to_string(screen->depth()) +
                    " bits a pixel: a depth of 16 bits or more is needed");
    CannotStart("cannot paint a window on this display (too little memory?)");
}

namespace {

QtMessageHandler qtHandlerBeforeStart = nullptr;
std::string platformTheUserChose;  // QT_QPA_PLATFORM as the program found it

void EndOnFatalQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (qtHandlerBeforeStart != nullptr)
        qtHandlerBeforeStart(type, context, text);
    if (type != QtFatalMsg)
        return;
    if (!platformTheUserChose.empty())
        CannotStart("Qt's platform \"" + platformTheUserChose +
                    "\" (QT_QPA_PLATFORM) could not start on this system");
    CannotStart("no window system could be reached: start it inside a desktop session "
                "(DISPLAY or WAYLAND_DISPLAY naming a running one)");
}

}  // namespace

TQtStartGuard::TQtStartGuard()
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    platformTheUserChose = platform != nullptr ? platform : "";
    qtHandlerBeforeStart = qInstallMessageHandler(EndOnFatalQtMessage);
}

TQtStartGuard::~TQtStartGuard() { qInstallMessageHandler(qtHandlerBeforeStart); }

void CannotStart(const std::string& why)
{
    std::fprintf(stderr, "Zephrane: %s\n", why.c_str());
    std::fflush(stderr);
    // Qt may be half started: its objects are left to the system rather than torn down.
    std::_Exit(1);
}
