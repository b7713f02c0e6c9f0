// The classes library: TObject, exceptions, TStrings/TStringList and streams, registered through the
// same host-class interface a host uses.
#include "script/engine/classes_impl.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace kivo::script {

namespace {

// Registers the exception classes with the engine, starts the string list and stream
// registrations, and supplies the error and whole-file helpers that those two share. A failed
// system call travels from errno through fileError to libraryError, which raises a script
// exception of the given class through rtError and does not return. Both whole-file helpers ask
// checkFileAccess before they touch the disk, and they close an open descriptor before raising an
// error. The cast template rejects nil and objects of another class alike, since dynamic_cast
// gives null for both.
template<class T> T *as(NativeObject *o)
{
    auto *x = dynamic_cast<T *>(o);
    if (!x)
        throw std::runtime_error("Access violation: object is nil");
    return x;
}

std::string errnoText()
{
    char buf[256];
    return strerror_r(errno, buf, sizeof buf);
}

} // namespace

void registerLibraryClasses(Engine &e)
{
    auto &exc = e.registerClass("Exception", "TObject");
    exc.constructor("constructor Create(const Msg: string);", [](NativeArgs &a) {
        auto x = std::make_shared<ExceptionObject>();
        x->message = a.empty() ? std::string() : a[0].toString();
        return x;
    });
    exc.property(
        "property Message: string;",
        [](NativeObject *o, NativeArgs &) { return Variant(as<ExceptionObject>(o)->message); },
        [](NativeObject *o, NativeArgs &, const Variant &v) {
            as<ExceptionObject>(o)->message = v.toString();
        });
    for (const char *name :
         {"EConvertError", "EDivByZero", "EZeroDivide", "ERangeError", "EAccessViolation", "EOutOfMemory",
          "EInvalidOp", "EVariantError", "EVariantTypeCastError", "EInvalidCast", "EInvalidPointer",
          "EStringListError", "EStreamError", "EAbort"}) {
        e.registerClass(name, "Exception")
            .constructor("constructor Create(const Msg: string);", [](NativeArgs &a) {
                auto x = std::make_shared<ExceptionObject>();
                x->message = a.empty() ? std::string() : a[0].toString();
                return x;
            });
    }

    // The parent EStreamError is registered by the loop above, so this loop has to come second.
    for (const char *name : {"EFOpenError", "EFCreateError", "EReadError", "EWriteError"})
        e.registerClass(name, "EStreamError")
            .constructor("constructor Create(const Msg: string);", [](NativeArgs &a) {
                auto x = std::make_shared<ExceptionObject>();
                x->message = a.empty() ? std::string() : a[0].toString();
                return x;
            });
    registerStringListClasses(e);
    registerStreamClasses(e);
}

void libraryError(const std::string &message, const char *className)
{
    rtError(message, -1, 0, 0, className);
}

// errno must still hold the code of the failed call here, so a caller puts nothing in between that
// could change it.
void fileError(const char *className, const char *what, const std::string &fileName)
{
    libraryError(std::string("Cannot ") + what + " file \"" + fileName + "\". " + errnoText(), className);
}

void checkFileAccess(const Engine &engine, const std::string &fileName)
{
    if (!engine.fileAccess())
        libraryError("Cannot open file \"" + fileName + "\". File access is disabled", "EFOpenError");
}

std::string readWholeFile(const Engine &engine, const std::string &fileName)
{
    checkFileAccess(engine, fileName);
    int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        fileError("EFOpenError", "open", fileName);
    struct stat sb
    {
    };
    // A directory can be opened read-only without an error, so it has to be recognised here and
    // not by a failing open.
    if (::fstat(fd, &sb) != 0 || S_ISDIR(sb.st_mode)) {
        ::close(fd);
        // Set after close, which may itself change errno, so that the message gives the directory
        // as the reason.
        errno = EISDIR;
        fileError("EFOpenError", "open", fileName);
    }
    std::string out;
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        // A signal arrived before any byte was read; the read is simply repeated.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        // Tested before appending, so a file of exactly 67108864 bytes still loads and one byte
        // more fails. The descriptor is closed first because libraryError does not return.
        if (out.size() + static_cast<size_t>(n) > static_cast<size_t>(maxBufferSize)) {
            ::close(fd);
            libraryError("Out of memory", "EOutOfMemory");
        }
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return out;
}

void writeWholeFile(const Engine &engine, const std::string &fileName, const std::string &data)
{
    checkFileAccess(engine, fileName);
    // O_TRUNC empties an existing file at once, so its old contents are already gone if a later
    // write fails.
    int fd = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        fileError("EFCreateError", "create", fileName);
    size_t done = 0;
    // write may take fewer bytes than offered, so the loop goes on from done until the data is
    // used up or a call fails.
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    if (done != data.size())
        libraryError("Stream write error", "EWriteError");
}

} // namespace kivo::script
