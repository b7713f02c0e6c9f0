// TStream, TMemoryStream, TStringStream and TFileStream.
//
// A script buffer is a string: Read(var Buffer: string; Count) sets Buffer to the bytes read (its
// length is the result), Write(const Buffer: string; Count) writes the first Count bytes of Buffer.
// Sizes and positions are Int64. A memory stream grows at most to 64 MB (EStreamError beyond). Share
// modes of TFileStream.Create are accepted and ignored: files are not locked on this system.
#include "script/engine/classes_impl.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kivo::script {

// Implements the stream classes that scripts use, one kept in a string and one on a file
// descriptor, and registers them with the engine. Script calls arrive as a NativeObject, are cast
// by st or mem, and go through the virtual read, write, size and setSize, so the TStream methods
// work on both kinds. Both share the pos field, which read and write advance and which may lie
// beyond the end. Raw reads and writes may come back short; the Buffer methods and copyFrom turn a
// short result into a script error.
void MemoryStream::setSize(int64_t n)
{
    if (n < 0 || n > maxBufferSize)
        libraryError("Out of memory while expanding memory stream", "EStreamError");
    data.resize(static_cast<size_t>(n));
    pos = std::min(pos, n);
}

// Returns fewer bytes than asked at the end of the data, and an empty string when count is not
// positive or pos is at or past the end. With 8 bytes and pos 6, a count of 10 yields 2 bytes and
// leaves pos at 8.
std::string MemoryStream::read(int64_t count)
{
    int64_t avail = size() - pos;
    if (count <= 0 || avail <= 0)
        return {};
    std::string out = data.substr(static_cast<size_t>(pos), static_cast<size_t>(std::min(count, avail)));
    pos += static_cast<int64_t>(out.size());
    return out;
}

// Overwrites from pos and grows the data only when needed: "XY" written at 3 into "abcd" gives
// "abcXY".
int64_t MemoryStream::write(const std::string &s)
{
    // Returning here keeps an empty write from growing the data when pos lies past the end.
    if (s.empty())
        return 0;
    int64_t end = pos + static_cast<int64_t>(s.size());
    if (end > maxBufferSize)
        libraryError("Out of memory while expanding memory stream", "EStreamError");
    // After a seek past the end this also fills the gap with zero bytes, and it ensures that pos
    // is a valid offset for the replace below.
    if (end > size())
        data.resize(static_cast<size_t>(end));
    data.replace(static_cast<size_t>(pos), s.size(), s);
    pos = end;
    return static_cast<int64_t>(s.size());
}

namespace {

// A file opened by TFileStream.Create; reads and writes at the stream position.
class FileStream : public Stream
{
public:
    // Owned by this object and closed in the destructor; -1 means that nothing is open.
    int fd = -1;
    std::string name;
    ~FileStream() override
    {
        if (fd >= 0)
            ::close(fd);
    }
    // Asks the system each time, so growth through another descriptor is seen. A failing fstat
    // counts as size 0, which makes read return nothing.
    int64_t size() const override
    {
        struct stat st
        {
        };
        return ::fstat(fd, &st) == 0 ? static_cast<int64_t>(st.st_size) : 0;
    }
    // ftruncate both shortens and extends, and an extended part reads as zeros. The position is
    // pulled back only if it would lie past the new end.
    void setSize(int64_t n) override
    {
        if (n < 0 || ::ftruncate(fd, static_cast<off_t>(n)) != 0)
            libraryError("Stream write error", "EWriteError");
        pos = std::min(pos, n);
    }
    std::string read(int64_t count) override
    {
        std::string out;
        // Cutting count to what the file holds comes before the size check, so a huge count on a
        // small file is no error and allocates only the bytes present.
        count = std::min(count, size() - pos);
        if (count <= 0)
            return out;
        if (count > maxBufferSize)
            libraryError("Out of memory", "EOutOfMemory");
        out.resize(static_cast<size_t>(count));
        size_t got = 0;
        while (got < out.size()) {
            // pread takes the offset explicitly and leaves the descriptor's own offset alone, so
            // pos is the one position that matters.
            ssize_t n = ::pread(fd, out.data() + got, out.size() - got,
                                static_cast<off_t>(pos) + static_cast<off_t>(got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += static_cast<size_t>(n);
        }
        // The file may have shrunk since size was asked, or a read may have failed; only the bytes
        // received are kept and counted in pos.
        out.resize(got);
        pos += static_cast<int64_t>(got);
        return out;
    }
    // Returns the number of bytes that reached the file, which is less than s.size() after a
    // failure, and moves pos by that number. Callers that need the whole string written must
    // compare the two.
    int64_t write(const std::string &s) override
    {
        size_t done = 0;
        while (done < s.size()) {
            ssize_t n = ::pwrite(fd, s.data() + done, s.size() - done,
                                 static_cast<off_t>(pos) + static_cast<off_t>(done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
        pos += static_cast<int64_t>(done);
        return static_cast<int64_t>(done);
    }
};

// Gives the same error for nil and for an object that is not a stream, as dynamic_cast returns
// null in both cases.
Stream *st(NativeObject *o)
{
    auto *x = dynamic_cast<Stream *>(o);
    if (!x)
        libraryError("Access violation: object is nil", "EAccessViolation");
    return x;
}

MemoryStream *mem(NativeObject *o)
{
    auto *x = dynamic_cast<MemoryStream *>(o);
    if (!x)
        libraryError("Access violation: object is nil", "EAccessViolation");
    return x;
}

// Caps a script's count at 64 MB, so an oversized request on a large file gives a shortened result
// instead of the EOutOfMemory that FileStream::read raises.
std::string readAt(Stream *s, int64_t count)
{
    return s->read(std::min(count, maxBufferSize));
}

// Takes at most count bytes: 3 of "hello" is "hel", 9 is the whole "hello", and a negative count
// gives an empty string.
std::string firstBytes(const Variant &buffer, int64_t count)
{
    std::string s = buffer.toString();
    if (count < static_cast<int64_t>(s.size()))
        s.resize(static_cast<size_t>(std::max<int64_t>(count, 0)));
    return s;
}

// Copies from the source position to the destination position in pieces of at most 1 MiB, so the
// whole source is not held in memory; 2.5 MiB takes three rounds. On an error the pieces already
// written stay in the destination.
int64_t copyFrom(Stream *dst, Stream *src, int64_t count)
{
    // A count of zero or less means the whole source from its start, whatever its position was. An
    // empty source then gives count 0 and the loop does not run.
    if (count <= 0) {
        src->pos = 0;
        count = src->size();
    }
    int64_t done = 0;
    while (done < count) {
        // An empty chunk means that the source ended before count bytes were copied; without the
        // check below the loop would not finish.
        std::string chunk = readAt(src, std::min<int64_t>(count - done, 1 << 20));
        if (chunk.empty())
            libraryError("Stream read error", "EReadError");
        if (dst->write(chunk) != static_cast<int64_t>(chunk.size()))
            libraryError("Stream write error", "EWriteError");
        done += static_cast<int64_t>(chunk.size());
    }
    return done;
}

// Bits 8 to 15 all set select creation; otherwise the two lowest bits select the access. For
// fmOpenReadWrite or fmShareDenyNone combined, 0x42, the upper test fails and 0x42 & 3 is 2, so
// the file is opened with O_RDWR.
std::shared_ptr<FileStream> openFile(const Engine &engine, const std::string &name, int64_t mode)
{
    checkFileAccess(engine, name);
    auto s = std::make_shared<FileStream>();
    s->name = name;
    bool create = (mode & 0xFF00) == 0xFF00;
    int flags = O_CLOEXEC;
    if (create)
        flags |= O_RDWR | O_CREAT | O_TRUNC;
    else if ((mode & 3) == 1)
        flags |= O_WRONLY;
    else if ((mode & 3) == 2)
        flags |= O_RDWR;
    else
        flags |= O_RDONLY;
    s->fd = ::open(name.c_str(), flags, 0666);
    if (s->fd >= 0) {
        struct stat sb
        {
        };
        // Read-only opening of a directory succeeds, so it is turned into a failure here. Setting
        // fd to -1 keeps the destructor from closing the descriptor a second time, and errno is
        // set last because close may change it.
        if (::fstat(s->fd, &sb) == 0 && S_ISDIR(sb.st_mode)) {
            ::close(s->fd);
            s->fd = -1;
            errno = EISDIR;
        }
    }
    if (s->fd < 0)
        fileError(create ? "EFCreateError" : "EFOpenError", create ? "create" : "open", name);
    return s;
}

} // namespace

void registerStreamClasses(Engine &e)
{
    // The file handlers capture this pointer and ask the engine for file access at each call, so
    // the engine has to outlive them.
    Engine *eng = &e;
    auto &stream = e.registerClass("TStream", "TObject");
    stream.method("function Read(var Buffer: string; Count: Longint): Longint;",
                  [](NativeObject *o, NativeArgs &a) {
                      std::string s = readAt(st(o), a[1].toInt());
                      // The length is taken before s is moved into the script's variable.
                      int64_t n = static_cast<int64_t>(s.size());
                      a[0] = Variant(std::move(s));
                      return Variant(n);
                  });
    stream.method(
        "function Write(const Buffer: string; Count: Longint): Longint;",
        [](NativeObject *o, NativeArgs &a) { return Variant(st(o)->write(firstBytes(a[0], a[1].toInt()))); });
    stream.method("procedure ReadBuffer(var Buffer: string; Count: Longint);",
                  [](NativeObject *o, NativeArgs &a) {
                      std::string s = readAt(st(o), a[1].toInt());
                      // Anything short of the full count is an error, and the script's variable is
                      // then left unassigned. The bytes that were read have still moved the
                      // position.
                      if (static_cast<int64_t>(s.size()) != std::max<int64_t>(a[1].toInt(), 0))
                          libraryError("Stream read error", "EReadError");
                      a[0] = Variant(std::move(s));
                      return none();
                  });
    stream.method("procedure WriteBuffer(const Buffer: string; Count: Longint);",
                  [](NativeObject *o, NativeArgs &a) {
                      std::string s = firstBytes(a[0], a[1].toInt());
                      // A count larger than the buffer fails on the first test, before anything is
                      // written; the second test catches a write that came up short.
                      if (static_cast<int64_t>(s.size()) != std::max<int64_t>(a[1].toInt(), 0) ||
                          st(o)->write(s) != static_cast<int64_t>(s.size()))
                          libraryError("Stream write error", "EWriteError");
                      return none();
                  });
    stream.method("function ReadString(Count: Longint): string;",
                  [](NativeObject *o, NativeArgs &a) { return Variant(readAt(st(o), a[0].toInt())); });
    stream.method("procedure WriteString(const S: string);", [](NativeObject *o, NativeArgs &a) {
        st(o)->write(a[0].toString());
        return none();
    });
    stream.method("function Seek(Offset: Int64; Origin: Word): Int64;", [](NativeObject *o, NativeArgs &a) {
        auto *s = st(o);
        // Origins other than 1 and 2 count from the start. In a stream of 100 bytes, Seek(-10, 2)
        // gives 90, and a result below zero becomes 0; there is no upper limit.
        int64_t base = a[1].toInt() == 1 ? s->pos : a[1].toInt() == 2 ? s->size() : 0;
        s->pos = std::max<int64_t>(0, base + a[0].toInt());
        return Variant(s->pos);
    });
    stream.method("function CopyFrom(Source: TStream; Count: Int64): Int64;",
                  [](NativeObject *o, NativeArgs &a) {
                      auto *src = dynamic_cast<Stream *>(a[0].toObject().get());
                      if (!src)
                          libraryError("Access violation: stream is nil", "EAccessViolation");
                      return Variant(copyFrom(st(o), src, a[1].toInt()));
                  });
    stream.property(
        "property Size: Int64;", [](NativeObject *o, NativeArgs &) { return Variant(st(o)->size()); },
        [](NativeObject *o, NativeArgs &, const Variant &v) { st(o)->setSize(v.toInt()); });
    stream.property(
        "property Position: Int64;", [](NativeObject *o, NativeArgs &) { return Variant(st(o)->pos); },
        [](NativeObject *o, NativeArgs &, const Variant &v) {
            st(o)->pos = std::max<int64_t>(0, v.toInt());
        });
    e.registerConstant("soFromBeginning", 0);
    e.registerConstant("soFromCurrent", 1);
    e.registerConstant("soFromEnd", 2);
    e.registerConstant("soBeginning", 0);
    e.registerConstant("soCurrent", 1);
    e.registerConstant("soEnd", 2);

    auto &memory = e.registerClass("TMemoryStream", "TStream");
    memory.constructor("constructor Create;", [](NativeArgs &) { return std::make_shared<MemoryStream>(); });
    memory.method("procedure Clear;", [](NativeObject *o, NativeArgs &) {
        mem(o)->data.clear();
        mem(o)->pos = 0;
        return none();
    });
    memory.method("procedure SetSize(NewSize: Int64);", [](NativeObject *o, NativeArgs &a) {
        mem(o)->setSize(a[0].toInt());
        return none();
    });
    memory.method("procedure LoadFromFile(const FileName: string);", [eng](NativeObject *o, NativeArgs &a) {
        // readWholeFile raises its errors before the assignment, so a failed load leaves the old
        // data and position as they were.
        mem(o)->data = readWholeFile(*eng, a[0].toString());
        mem(o)->pos = 0;
        return none();
    });
    memory.method("procedure SaveToFile(const FileName: string);", [eng](NativeObject *o, NativeArgs &a) {
        writeWholeFile(*eng, a[0].toString(), mem(o)->data);
        return none();
    });
    memory.method("procedure LoadFromStream(Stream: TStream);", [](NativeObject *o, NativeArgs &a) {
        auto *src = dynamic_cast<Stream *>(a[0].toObject().get());
        if (!src)
            libraryError("Access violation: stream is nil", "EAccessViolation");
        auto *m = mem(o);
        // Loading a stream from itself changes nothing, not even its position.
        if (src == m)
            return none();
        src->pos = 0;
        // Without this test readAt would cut a larger source to 64 MB and the load would appear
        // complete.
        if (src->size() > maxBufferSize)
            libraryError("Out of memory while expanding memory stream", "EStreamError");
        m->data = readAt(src, src->size());
        m->pos = 0;
        return none();
    });
    memory.method("procedure SaveToStream(Stream: TStream);", [](NativeObject *o, NativeArgs &a) {
        auto *dst = dynamic_cast<Stream *>(a[0].toObject().get());
        if (!dst)
            libraryError("Access violation: stream is nil", "EAccessViolation");
        // The whole data goes to the target's current position, whatever the position of this
        // stream is. Saving to itself is skipped, since it would insert a copy of the data at pos.
        if (dst != mem(o))
            dst->write(mem(o)->data);
        return none();
    });

    // Shares MemoryStream, and so the memory methods. The position starts at 0, so writing "X"
    // after creating it with "abc" gives "Xbc". DataString returns all the data regardless of the
    // position.
    e.registerClass("TStringStream", "TMemoryStream")
        .constructor("constructor Create(const AString: string);",
                     [](NativeArgs &a) {
                         auto s = std::make_shared<MemoryStream>();
                         s->data = a.empty() ? std::string() : a[0].toString();
                         return s;
                     })
        .property("property DataString: string;",
                  [](NativeObject *o, NativeArgs &) { return Variant(mem(o)->data); });

    e.registerClass("TFileStream", "TStream")
        .constructor("constructor Create(const FileName: string; Mode: Word);",
                     [eng](NativeArgs &a) { return openFile(*eng, a[0].toString(), a[1].toInt()); })
        .property("property FileName: string;", [](NativeObject *o, NativeArgs &) {
            auto *f = dynamic_cast<FileStream *>(o);
            return Variant(f ? f->name : std::string());
        });
    // The open modes use bits 0 and 1 and the share modes bits 4 to 6, so a script can combine
    // them without disturbing the tests in openFile.
    e.registerConstant("fmCreate", 0xFF00);
    e.registerConstant("fmOpenRead", 0);
    e.registerConstant("fmOpenWrite", 1);
    e.registerConstant("fmOpenReadWrite", 2);
    e.registerConstant("fmShareCompat", 0);
    e.registerConstant("fmShareExclusive", 0x10);
    e.registerConstant("fmShareDenyWrite", 0x20);
    e.registerConstant("fmShareDenyRead", 0x30);
    e.registerConstant("fmShareDenyNone", 0x40);
}

} // namespace kivo::script
