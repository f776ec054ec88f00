/*
 * Reads account passwords. From a terminal it prompts on standard error with the echo off, asks
 * until the password is usable, and then asks for a matching repeat. From any other input it takes
 * one line and refuses a password that cannot be used. NoEcho owns both the echo change and the
 * signal handlers. It copies the terminal's settings into savedSettings before installing the
 * handlers, so restoreAndEnd has them to put back.
 */
#include "passwords.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <iostream>
#include <stdexcept>

#include "values.h"

namespace mkdata {

namespace {

// The terminal's settings from before the echo went off, for the signal handler.
termios savedSettings{};

// Signals whose default action ends the run. NoEcho saves their earlier handlers and puts them
// back.
constexpr std::array<int, 4> EndingSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// A signal that ends the run while the echo is off puts the terminal back first, then ends
// the run as the signal would have.
extern "C" void restoreAndEnd(int signal) {
    ::tcsetattr(STDIN_FILENO, TCSANOW, &savedSettings);
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

// Turns the terminal's echo off for the object's life, and back on should a signal end the
// run meanwhile.
class NoEcho {
public:
    // The order matters. The settings are saved before the handlers go in, and the handlers go in
    // before the echo goes off, so a signal at any point finds the right settings to restore.
    NoEcho() {
        if (::tcgetattr(STDIN_FILENO, &saved_) != 0)
            throw std::runtime_error(std::string("standard input: cannot read the terminal's settings: ") +
                                     std::strerror(errno));
        savedSettings = saved_;
        struct sigaction restoring {};
        restoring.sa_handler = restoreAndEnd;
        sigemptyset(&restoring.sa_mask);
        // Each signal's former action is stored in before_ at the same index, for restoreHandlers.
        for (size_t i = 0; i < EndingSignals.size(); ++i) ::sigaction(EndingSignals[i], &restoring, &before_[i]);
        termios quiet = saved_;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        // ECHONL still echoes the newline of the Enter key, so the next prompt starts on its own
        // line while the password stays hidden.
        quiet.c_lflag |= ECHONL;
        // TCSAFLUSH drops any input typed before the prompt, so that input cannot be taken as the
        // password.
        if (::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) != 0) {
            // errno is saved before restoreHandlers runs, because its calls could change it.
            const int error = errno;
            restoreHandlers();
            throw std::runtime_error(std::string("standard input: cannot turn the echo off: ") + std::strerror(error));
        }
    }
    ~NoEcho() {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
        restoreHandlers();
    }
    NoEcho(const NoEcho&) = delete;
    NoEcho& operator=(const NoEcho&) = delete;

private:
    void restoreHandlers() {
        for (size_t i = 0; i < EndingSignals.size(); ++i) ::sigaction(EndingSignals[i], &before_[i], nullptr);
    }
    termios saved_{};
    std::array<struct sigaction, EndingSignals.size()> before_{};
};

std::string readLine(const std::string& name) {
    std::string line;
    if (!std::getline(std::cin, line)) throw std::runtime_error("standard input: no password for " + name);
    // Strips the carriage return of a CRLF line: 'secret\r' becomes 'secret'.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

}  // namespace

std::string readPassword(const std::string& name) {
    // Without a terminal there is nobody to ask again, so an unusable password raises an error.
    if (!::isatty(STDIN_FILENO)) {
        std::string password = readLine(name);
        if (const auto fault = passwordFault(password))
            throw std::runtime_error("standard input: the password for " + name + " cannot be used: " + *fault);
        return password;
    }
    const NoEcho quiet;
    for (;;) {
        std::cerr << "Password for " << name << ": " << std::flush;
        const std::string first = readLine(name);
        if (const auto fault = passwordFault(first)) {
            std::cerr << "That password cannot be used: " << *fault << ". Type another one.\n";
            continue;
        }
        std::cerr << "Password for " << name << " again: " << std::flush;
        // A repeat that differs raises an error instead of asking again.
        if (readLine(name) != first) throw std::runtime_error("the two passwords typed for " + name + " differ");
        return first;
    }
}

void checkPassword(const std::string& name, const std::string& password) {
    if (const auto fault = passwordFault(password))
        throw std::runtime_error("the password for " + name + " cannot be used: " + *fault);
}

}  // namespace mkdata
