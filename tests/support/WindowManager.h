#pragma once

#include <juce_core/juce_core.h>

#include <dlfcn.h>
#include <signal.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <string>

namespace TestSupport
{
/** openbox on the test's display for the test's life: dialogs, menus and focus behave as on a
    desktop. Only a display that is the tests' own is taken: one that no window manager holds,
    or one held by an openbox that a test started. Anyone else's window manager, on a
    developer's desktop, is left alone, and then nothing is started. */
struct WindowManager
{
    WindowManager()
    {
        if (! displayIsTheTests())
            return;

        // One that an earlier test stopped may still hold the screen for a moment, so this one
        // takes it over; it touches the file once it manages windows. The variable marks it as
        // the tests' for the next test to find.
        const juce::StringArray command { "env", markerVariable, "openbox", "--replace", "--startup",
                                          "touch " + ready.getFile().getFullPathName() };
        if (process.start (command, 0))
            for (int i = 0; i < 200 && ! ready.getFile().exists() && process.isRunning(); ++i)
                juce::Thread::sleep (50);
    }

    ~WindowManager()
    {
        if (process.isRunning())
        {
            process.kill();
            process.waitForProcessToFinish (10000);
        }
    }

    juce::TemporaryFile ready;
    juce::ChildProcess process;

private:
    static constexpr const char* markerVariable = "VOICEWELL_TEST_WINDOW_MANAGER=1";

    enum class Holder
    {
        nobody,
        tests,
        goneProcess, // an openbox whose process has ended: the X server lets go of it shortly
        someoneElse
    };

    static bool displayIsTheTests()
    {
        for (int i = 0; i < 40; ++i)
        {
            const auto holder = holderOfDisplay();
            if (holder != Holder::goneProcess)
                return holder != Holder::someoneElse;
            juce::Thread::sleep (50);
        }
        return false; // the process is on another machine, and so is its owner
    }

    /** The functions of the X library used here, loaded as the framework loads it. */
    struct X11
    {
        using Handler = int (*) (void*, void*);

        X11() : library (::dlopen ("libX11.so.6", RTLD_LAZY)) {}

        template <typename Function>
        Function get (const char* name) const
        {
            return library != nullptr ? reinterpret_cast<Function> (::dlsym (library, name)) : nullptr;
        }

        void* library;
        void* (*openDisplay) (const char*) = get<void* (*) (const char*)> ("XOpenDisplay");
        int (*closeDisplay) (void*) = get<int (*) (void*)> ("XCloseDisplay");
        unsigned long (*rootWindow) (void*) = get<unsigned long (*) (void*)> ("XDefaultRootWindow");
        int (*selectInput) (void*, unsigned long, long) = get<int (*) (void*, unsigned long, long)> ("XSelectInput");
        int (*sync) (void*, int) = get<int (*) (void*, int)> ("XSync");
        Handler (*setErrorHandler) (Handler) = get<Handler (*) (Handler)> ("XSetErrorHandler");
        unsigned long (*internAtom) (void*, const char*, int) = get<unsigned long (*) (void*, const char*, int)> ("XInternAtom");
        int (*getProperty) (void*, unsigned long, unsigned long, long, long, int, unsigned long, unsigned long*, int*,
                            unsigned long*, unsigned long*, unsigned char**)
            = get<decltype (getProperty)> ("XGetWindowProperty");
        int (*freeData) (void*) = get<int (*) (void*)> ("XFree");

        bool loaded() const
        {
            return openDisplay != nullptr && closeDisplay != nullptr && rootWindow != nullptr && selectInput != nullptr
                && sync != nullptr && setErrorHandler != nullptr && internAtom != nullptr && getProperty != nullptr
                && freeData != nullptr;
        }
    };

    static bool& errorSeen()
    {
        static bool seen = false;
        return seen;
    }

    /** Who holds the display's windows: a window manager is the one client that may redirect
        what is done to the root window's children, and openbox names its process on the root. */
    static Holder holderOfDisplay()
    {
        const X11 x;
        if (! x.loaded())
            return Holder::nobody; // then no test reaches the display either
        auto* display = x.openDisplay (nullptr);
        if (display == nullptr)
            return Holder::nobody;

        const auto root = x.rootWindow (display);
        errorSeen() = false;
        const auto previous = x.setErrorHandler ([] (void*, void*) { errorSeen() = true; return 0; });
        constexpr long substructureRedirect = 1L << 20;
        x.selectInput (display, root, substructureRedirect);
        x.sync (display, 0);
        x.setErrorHandler (previous);
        const bool held = errorSeen();

        long pid = 0;
        if (held)
        {
            unsigned long type = 0, items = 0, after = 0;
            int format = 0;
            unsigned char* data = nullptr;
            const auto atom = x.internAtom (display, "_OPENBOX_PID", 1);
            if (atom != 0 && x.getProperty (display, root, atom, 0, 1, 0, 0, &type, &format, &items, &after, &data) == 0
                && data != nullptr)
            {
                if (format == 32 && items == 1)
                    pid = *reinterpret_cast<const long*> (data);
                x.freeData (data);
            }
        }
        x.closeDisplay (display); // and with it the redirect, when this took it

        if (! held)
            return Holder::nobody;
        if (pid <= 0)
            return Holder::someoneElse;
        if (::kill ((pid_t) pid, 0) != 0 && errno == ESRCH)
            return Holder::goneProcess;

        std::ifstream environment ("/proc/" + std::to_string (pid) + "/environ", std::ios::binary);
        // Each variable there ends in a zero byte.
        const std::string variables = '\0' + std::string (std::istreambuf_iterator<char> (environment), {});
        const auto marked = variables.find ('\0' + std::string (markerVariable) + '\0') != std::string::npos;
        return marked ? Holder::tests : Holder::someoneElse;
    }
};
} // namespace TestSupport
