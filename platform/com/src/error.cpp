/*
 * Maps run-time error numbers to standard descriptions, builds com::Error values, turns any caught
 * exception into an Error, and routes errors raised in window events. The window-event handler is
 * one process-wide value behind a mutex; it can be replaced at any time, and with none set the
 * error is printed to stderr.
 */
#include "com/error.h"

#include <cstdio>
#include <mutex>
#include <new>
#include <utility>

namespace com {

// Numbers without a case give an empty string, which the Error constructor replaces with a generic
// text.
std::string standardDescription(int32_t number) {
    switch (number) {
    case errc::InvalidProcedureCall: return "Invalid procedure call or argument";
    case errc::Overflow: return "Valoare prea mare.";
    case errc::OutOfMemory: return "Out of memory";
    case errc::SubscriptOutOfRange: return "Subscript out of range";
    case errc::DivisionByZero: return "Division by zero";
    case errc::TypeMismatch: return "Tip de date nepotrivit.";
    case errc::DllLoadFailed: return "Error in loading DLL";
    case errc::BadFileNameOrNumber: return "Bad file name or number";
    case errc::FileNotFound: return "File not found";
    case errc::FileAlreadyExists: return "File already exists";
    case errc::PermissionDenied: return "Permission denied";
    case errc::PathFileAccessError: return "Path/File access error";
    case errc::PathNotFound: return "Path not found";
    case errc::ObjectNotSet: return "Object variable or With block variable not set";
    case errc::InvalidUseOfNull: return "Invalid use of Null";
    case errc::InvalidPropertyValue: return "Invalid property value";
    case errc::CantCreateObject: return "ActiveX component can't create object";
    case errc::NoSuchMember: return "Object doesn't support this property or method";
    case errc::WrongArgumentCount: return "Wrong number of arguments or invalid property assignment";
    case errc::DuplicateKey: return "This key is already associated with an element of this collection";
    default: return {};
    }
}

std::string standardDescription(int32_t number, std::string_view detail) {
    std::string text = standardDescription(number);
    // The detail goes on a new line after CRLF, e.g. the TypeMismatch text, "\r\n", then the
    // detail; an empty detail leaves the standard text alone.
    if (!detail.empty()) text.append("\r\n").append(detail);
    return text;
}

Error::Error(int32_t number, std::string source, std::string description)
    : number_(number), source_(std::move(source)), description_(std::move(description)) {
    // An empty description takes the number's standard text, and failing that the generic
    // application-defined text.
    if (description_.empty()) description_ = standardDescription(number_);
    if (description_.empty()) description_ = "Application-defined or object-defined error";
}

// The pointer stays valid only while this Error lives.
const char* Error::what() const noexcept { return description_.c_str(); }

Error errorFrom(const std::exception& failure, std::string source) {
    // An Error passes through with its own number and source; `source` is used only for other
    // exceptions.
    if (const auto* error = dynamic_cast<const Error*>(&failure)) return *error;
    if (dynamic_cast<const std::bad_alloc*>(&failure))
        return Error(errc::OutOfMemory, std::move(source),
                     "Memoria nu ajunge pentru aceasta operatie; operatia a fost oprita.");
    // Any exception other than Error or bad_alloc becomes InvalidProcedureCall with a generic
    // description.
    return Error(errc::InvalidProcedureCall, std::move(source),
                 "Eroare neasteptata a programului; operatia a fost oprita.");
}

// Never returns: it always throws the Error it builds.
void raise(int32_t number, std::string source, std::string description) {
    throw Error(number, std::move(source), std::move(description));
}

namespace {

struct WindowEventErrors {
    std::mutex lock;
    WindowEventErrorHandler handler;
};

WindowEventErrors& windowEventErrors() {
    // A function-local static, made on first use, so no static of another translation unit can
    // find it unbuilt.
    static WindowEventErrors state;
    return state;
}

}  // namespace

void reportWindowEventError(const Error& error) {
    // Copied under the lock, so a concurrent setWindowEventErrorHandler cannot replace it while it
    // runs.
    WindowEventErrorHandler handler;
    {
        std::lock_guard guard(windowEventErrors().lock);
        handler = windowEventErrors().handler;
    }
    // The handler runs unlocked: it may show a window whose events report errors too.
    if (handler) {
        handler(error);
        return;
    }
    std::fprintf(stderr, "Error %d (%s): %s\n", static_cast<int>(error.number()), error.source().c_str(),
                 error.description().c_str());
}

WindowEventErrorHandler setWindowEventErrorHandler(WindowEventErrorHandler handler) {
    std::lock_guard guard(windowEventErrors().lock);
    // Returns the previous handler, which the caller can pass back later to restore it.
    return std::exchange(windowEventErrors().handler, std::move(handler));
}

}  // namespace com
