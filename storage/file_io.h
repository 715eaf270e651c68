#pragma once
// Whole-file reads and crash-safe whole-file writes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pl {

// The largest data file read: twice a store of 1000 profiles (59 MB), far beyond any real
// macro or gun library, and small enough that reading it cannot exhaust memory.
inline constexpr std::size_t kMaxDataFileSize = std::size_t{128} << 20;

// Errors of the reads beyond the system's own: what is there is not a regular file (a FIFO, a
// device node, a directory), or it is larger than the limit the caller gave.
inline constexpr int kErrNotRegularFile = 10001;
inline constexpr int kErrFileTooLarge = 10002;
// A short, readable reason for an errno or one of the two above.
std::string FileErrorText(int err);

// Replaces path with the given bytes so that a crash or power cut leaves either the old or the
// new file: a temporary file of a unique name beside it is written, flushed to disk and renamed
// over the old one, then the directory is flushed. Writes into one directory never overlap,
// whichever thread or process makes them (an advisory lock on the directory is held across
// write and rename). A symbolic link at path is followed: its target is replaced, the link
// stays. A file that may not be written (no write permission, or no write bit at all: a frozen
// file) is not replaced. Returns false on any failure (errnoOut, if given, tells why); the old
// file is then untouched.
bool WriteFileAtomically(const std::string& path, const void* data, std::size_t size, int* errnoOut = nullptr);
// The same for data given in pieces (each piece written in order).
struct ByteSpan {
    const void* data;
    std::size_t size;
};
bool WriteFileAtomically(const std::string& path, const std::vector<ByteSpan>& pieces, int* errnoOut = nullptr);

// Removes temporary files that an interrupted save of path left beside it (only ones of this
// user, and only while no save of ours runs in that directory).
void RemoveStaleTemporaries(const std::string& path);
// The temporary files of path are named this prefix and six characters.
std::string TemporaryPrefix(const std::string& path);

// Opens path for reading without blocking (a FIFO in its place does not hang) and accepts a
// regular file only. Returns the descriptor and the file's size, or -1 with errnoOut set
// (ENOENT for a missing file, kErrNotRegularFile, kErrFileTooLarge above maxSize).
int OpenDataFile(const std::string& path, std::size_t maxSize, std::size_t* sizeOut, int* errnoOut);

// Reads the whole of a regular file of at most maxSize bytes into a buffer of its size. False
// when it cannot be opened or read; errnoOut (if given) receives the error.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out, int* errnoOut = nullptr,
                   std::size_t maxSize = kMaxDataFileSize);

// Reads at most size bytes from the start of a regular file into buffer; got receives how many
// were read. False when it cannot be opened or read (errnoOut as above); bytes read before a
// read error are kept.
bool ReadFilePrefix(const std::string& path, void* buffer, std::size_t size, std::size_t* got,
                    int* errnoOut = nullptr);

// Reads up to size bytes at the descriptor's position, retrying interrupted and short reads.
// Returns the count read (less than size only at end of file) or -1 on error (errno set).
long ReadFully(int fd, void* buffer, std::size_t size);

// Makes sure dir exists as a directory (creating it when missing). False when it cannot.
bool EnsureDirectory(const std::string& dir);

} // namespace pl
