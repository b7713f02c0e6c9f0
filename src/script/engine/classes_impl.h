// The objects behind the classes library: string lists and streams, shared by the files that register
// them (classes.cpp, classes_strings.cpp, classes_streams.cpp).
#pragma once

#include "script/engine/library.h"

#include <memory>
#include <string>
#include <vector>

namespace kivo::script {

// The result of a method that returns nothing.
inline Variant none()
{
    return Variant();
}

// Largest memory stream or file read into one string: the same 64 MB bound as script strings, so a
// runaway script fails with a script error instead of exhausting memory.
constexpr int64_t maxBufferSize = int64_t(1) << 26;

// Script exceptions of a given class ("EFOpenError", "EStringListError" ...), positioned at the call.
[[noreturn]] void libraryError(const std::string &message, const char *className);
// "Cannot open file "name". reason" for the last failed system call.
[[noreturn]] void fileError(const char *className, const char *what, const std::string &fileName);
// Files of the script: refused with EFOpenError when the host turned file access off.
void checkFileAccess(const Engine &engine, const std::string &fileName);
std::string readWholeFile(const Engine &engine, const std::string &fileName);
void writeWholeFile(const Engine &engine, const std::string &fileName, const std::string &data);

class Stream : public NativeObject
{
public:
    int64_t pos = 0;
    virtual int64_t size() const = 0;
    virtual void setSize(int64_t n) = 0;
    // Reads up to count bytes at the position and moves it.
    virtual std::string read(int64_t count) = 0;
    // Writes s at the position and moves it; returns the bytes written.
    virtual int64_t write(const std::string &s) = 0;
};

class MemoryStream : public Stream
{
public:
    std::string data;
    int64_t size() const override { return static_cast<int64_t>(data.size()); }
    void setSize(int64_t n) override;
    std::string read(int64_t count) override;
    int64_t write(const std::string &s) override;
};

void registerStringListClasses(Engine &e);
void registerStreamClasses(Engine &e);

} // namespace kivo::script
