#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <string>

#if JUCE_LINUX
 #include <csignal>
 #include <cstdlib>
 #include <fcntl.h>
 #include <sys/wait.h>
 #include <unistd.h>
#endif

namespace TestSupport
{
/** A private JACK server on the dummy driver (no sound card needed), started for one test and
    stopped when it goes. JACK clients of this process find it through JACK_DEFAULT_SERVER. */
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

        name = "voicewell-test-" + juce::String ((int) ::getpid()) + "-" + juce::String (juce::Random().nextInt (1000000));
        ::setenv ("JACK_DEFAULT_SERVER", name.toRawUTF8(), 1);
        ::setenv ("JACK_NO_START_SERVER", "1", 1);

        const auto logPath = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (name + ".log");
        log = logPath;

        // Everything the child needs is ready before the fork: it only opens, duplicates and execs.
        const std::string program = jackd.toStdString(), server = name.toStdString(),
                          logFile = logPath.getFullPathName().toStdString();

        pid = ::fork();
        if (pid == 0)
        {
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
            return false;
        }

        for (int i = 0; i < 100; ++i)
        {
            int status = 0;
            if (::waitpid (pid, &status, WNOHANG) == pid)
            {
                pid = -1;
                why = "jackd could not run here: " + log.loadFileAsString().trim().replace ("\n", " / ");
                return false;
            }

            if (hasPlaybackPorts())
                return true;

            juce::Thread::sleep (50);
        }

        why = "jackd did not come up within 5 s";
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
#endif
    }

    const juce::String& serverName() const { return name; }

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

    juce::String name;
    juce::File log;
   #if JUCE_LINUX
    pid_t pid = -1;
   #endif
};
} // namespace TestSupport
