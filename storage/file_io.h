#pragma once
// Whole-file reads and crash-safe whole-file writes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pl {

// Replaces path with the given bytes so that a crash or power cut leaves either the old or the
// new file: a temporary file beside it is written, flushed to disk and renamed over the old one,
// then the directory is flushed. Writes of the same path never overlap (one lock per path, for
// all threads of the process). Returns false on any failure; the old file is then untouched.
bool WriteFileAtomically(const std::string& path, const void* data, std::size_t size);
// The same for data given in pieces (each piece written in order).
struct ByteSpan {
    const void* data;
    std::size_t size;
};
bool WriteFileAtomically(const std::string& path, const std::vector<ByteSpan>& pieces);

// Reads the whole file. False when it cannot be opened or read; errnoOut (if given) receives
// the error (ENOENT for a missing file).
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out, int* errnoOut = nullptr);

// Reads at most size bytes from the start of the file into buffer; got receives how many were
// read. False when it cannot be opened or read (errnoOut as above); bytes read before a read
// error are kept.
bool ReadFilePrefix(const std::string& path, void* buffer, std::size_t size, std::size_t* got,
                    int* errnoOut = nullptr);

// Makes sure dir exists as a directory (creating it when missing). False when it cannot.
bool EnsureDirectory(const std::string& dir);

} // namespace pl
