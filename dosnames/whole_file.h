// Files written whole without risk to what was there: the bytes go to a
// temporary file beside the target, renamed over it once all are on disk.
// Devices and pipes (/dev/null, /dev/stdout) are written as streams.  Also
// the identity of files (device and inode), for telling outputs from inputs.
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <cstdio>

struct WholeFile {
    FILE* file;               // write here between open and commit
    char target[4096];        // the name renamed over: the file a link points to
    char temporary[4128];
    int slot;                 // in the table of temporaries a signal removes, or -1
    bool direct;              // a device or pipe, written as it is
};

// Open PATH (already a Linux name) for writing whole.  False with errno set
// when it cannot be: a directory, a file the user may not write, no room.
bool whole_file_open(WholeFile& out, const char* path);
// Flush, sync and rename over the target.  False with errno set, and the
// target as it was, when any byte failed; the temporary file is gone then.
bool whole_file_commit(WholeFile& out);
// Drop what was written: the temporary file is removed, the target untouched.
void whole_file_abandon(WholeFile& out);
// The three above for a block already in memory.
bool whole_file_write(const char* path, const void* data, size_t size);
// For a signal that ends the program: remove every temporary file not yet
// renamed, and hold the table so that none is renamed after.  Never returns
// the lock; call only on the way out.
void whole_file_remove_pending();

struct FileIdentity {
    dev_t dev;
    ino_t ino;
};
// The identity of the file PATH names after links, or false.
bool file_identity(const char* path, FileIdentity& id);
bool file_identity_of(FILE* stream, FileIdentity& id);
// The resolved path's file is not a regular file (a directory, a device, a
// FIFO): false with nothing changed when it does not exist at all.
bool file_is_irregular(const char* path);
// fopen for reading that refuses what is not a regular file, with errno
// EISDIR for a directory and EINVAL for a device or FIFO (the caller says
// "is not a regular file").  Never blocks on a FIFO.
FILE* regular_fopen(const char* path, const char* mode);
