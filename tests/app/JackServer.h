#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <string>

#if JUCE_LINUX
 #include <csignal>
 #include <cstdlib>
 #include <fcntl.h>
 #include <sys/file.h>
 #include <sys/prctl.h>
 #include <sys/wait.h>
 #include <unistd.h>
#endif

namespace TestSupport
{
/** A private JACK server on the dummy driver (no sound card needed), started for one test and
    stopped when it goes. JACK clients of this process find it through JACK_DEFAULT_SERVER.

    Only one runs on the machine at a time, whichever test run (or worktree) starts it: the JACK
    library names a client's sockets in /dev/shm after the client and the user alone, and the
    framework names every client of its own alike, so two test processes that open clients at
    the same moment, even on servers of their own, break each other's connection. */
class JackServer
{
public:
    JackServer() = default;
    ~JackServer() { stop(); }

    /** Starts jackd and waits until it lists its playback ports; false, with the reason in
        why, when it cannot run here. */
    bool start (juce::String& why)
    {
#if JUCE_LINUX
        const auto jackd = findProgram ("jackd");
        if (jackd.isEmpty())
        {
            why = "jackd is not installed";
            return false;
        }

        if (! takeMachineLock (why))
            return false;

        name = "voicewell-test-" + juce::String ((int) ::getpid()) + "-" + juce::String (juce::Random().nextInt (1000000));
        ::setenv ("JACK_DEFAULT_SERVER", name.toRawUTF8(), 1);
        ::setenv ("JACK_NO_START_SERVER", "1", 1);

        const auto logPath = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (name + ".log");
        log = logPath;

        // Everything the child needs is ready before the fork: it only opens, duplicates and execs.
        const std::string program = jackd.toStdString(), server = name.toStdString(),
                          logFile = logPath.getFullPathName().toStdString();
        const pid_t parent = ::getpid();

        pid = ::fork();
        if (pid == 0)
        {
            // A test process that crashes or is killed takes its server with it.
            ::prctl (PR_SET_PDEATHSIG, SIGTERM);
            if (::getppid() != parent)
                ::_exit (127);
            const int fd = ::open (logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd >= 0)
            {
                ::dup2 (fd, 1);
                ::dup2 (fd, 2);
            }
            ::execl (program.c_str(), "jackd", "--no-realtime", "-n", server.c_str(), "-d", "dummy",
                     "-r", "48000", "-p", "256", (char*) nullptr);
            ::_exit (127);
        }

        if (pid < 0)
        {
            why = "could not start jackd";
            releaseMachineLock();
            return false;
        }

        // A busy machine can take a while to start a server; a broken one fails or exits early.
        const auto end = juce::Time::getMillisecondCounterHiRes() + startLimitMs;
        while (juce::Time::getMillisecondCounterHiRes() < end)
        {
            int status = 0;
            if (::waitpid (pid, &status, WNOHANG) == pid)
            {
                pid = -1;
                why = "jackd could not run here: " + log.loadFileAsString().trim().replace ("\n", " / ");
                stop();
                return false;
            }

            if (hasPlaybackPorts())
                return true;

            juce::Thread::sleep (50);
        }

        why = "jackd did not come up within " + juce::String (startLimitMs / 1000) + " s";
        stop();
        return false;
#else
        why = "the JACK test runs on Linux only";
        return false;
#endif
    }

    void stop()
    {
#if JUCE_LINUX
        if (pid > 0)
        {
            ::kill (pid, SIGTERM);
            int status = 0;
            for (int i = 0; i < 100 && ::waitpid (pid, &status, WNOHANG) != pid; ++i)
                juce::Thread::sleep (30);
            if (::waitpid (pid, &status, WNOHANG) == 0)
            {
                ::kill (pid, SIGKILL);
                ::waitpid (pid, &status, 0);
            }
            pid = -1;
        }
        log.deleteFile();
        releaseMachineLock();
#endif
    }

    const juce::String& serverName() const { return name; }

    /** What the server printed so far, and whether it still runs: for failure messages. */
    juce::String report()
    {
#if JUCE_LINUX
        int status = 0;
        const bool running = pid > 0 && ::waitpid (pid, &status, WNOHANG) == 0;
        if (! running)
            pid = -1; // reaped, or never started: nothing to stop
        return juce::String (running ? "jackd runs" : "jackd has ended") + "; its output: "
             + log.loadFileAsString().trim().replace ("\n", " / ");
#else
        return {};
#endif
    }

private:
    static juce::String findProgram (const juce::String& program)
    {
        for (const auto& dir : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/bin"), ":", {}))
        {
            const auto f = juce::File (dir).getChildFile (program);
            if (dir.isNotEmpty() && f.existsAsFile())
                return f.getFullPathName();
        }
        return {};
    }

    static bool hasPlaybackPorts()
    {
        std::unique_ptr<juce::AudioIODeviceType> jack (juce::AudioIODeviceType::createAudioIODeviceType_JACK());
        if (jack == nullptr)
            return false;
        jack->scanForDevices();
        return ! jack->getDeviceNames (false).isEmpty();
    }

#if JUCE_LINUX
    // Waits for another test's server to go; the lock goes with the process if it dies.
    bool takeMachineLock (juce::String& why)
    {
        if (lockFd >= 0)
            return true;

        // Read-only and created only when missing, so that any user's test can lock it.
        lockFd = ::open (lockPath, O_RDONLY | O_CLOEXEC);
        if (lockFd < 0)
            lockFd = ::open (lockPath, O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
        if (lockFd < 0)
        {
            why = juce::String ("the lock file ") + lockPath + " cannot be opened";
            return false;
        }

        const auto end = juce::Time::getMillisecondCounterHiRes() + lockLimitMs;
        while (::flock (lockFd, LOCK_EX | LOCK_NB) != 0)
        {
            if (juce::Time::getMillisecondCounterHiRes() > end)
            {
                releaseMachineLock();
                why = "another test kept its JACK server for " + juce::String (lockLimitMs / 1000) + " s";
                return false;
            }
            juce::Thread::sleep (50);
        }
        return true;
    }

    void releaseMachineLock()
    {
        if (lockFd >= 0)
        {
            ::close (lockFd);
            lockFd = -1;
        }
    }

    static constexpr const char* lockPath = "/tmp/voicewell-jack-test.lock";
    int lockFd = -1;
#endif

    static constexpr int startLimitMs = 30000;
    static constexpr int lockLimitMs = 300000;

    juce::String name;
    juce::File log;
   #if JUCE_LINUX
    pid_t pid = -1;
   #endif
};
} // namespace TestSupport
