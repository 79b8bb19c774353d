#pragma once
#include <cstddef>
#include <cstdint>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

// The files a command is given by name, outside the books: the inputs it
// reads whole (a CSV, a map) and the outputs it writes (an export, a
// report). Every call is checked and every failure comes back as a plain
// reason, so that a command never reports success for work it did not do.

// Reads the whole of the input named path ("-" for standard input). Only a
// regular file is read (a link to one is followed); a directory, device,
// pipe or socket is refused before a byte is read, and so is a file larger
// than maxBytes. Standard input is read up to maxBytes and refused once it
// holds more. False with the reason ("ACME is a directory, not a file")
// when nothing usable was read.
bool ReadCommandFile(const std::string& path, std::size_t maxBytes, std::string& bytes, std::string& reason);

// Why output to path would land in the directory named protectedDirectory
// (a client, say, that the command only reads), or "" when it would not.
// Decided by identity, never by comparing names: the target itself (and
// what a link of that name leads to) against every file and directory
// under the protected one, and the directory the output would be created
// in, with each directory above it, against the protected directory. So
// another spelling, a path through "..", a link or a hard link to one of
// its files are all seen for what they are.
std::string OutputInsideDirectory(const std::string& path, const std::string& protectedDirectory);

// When directory is a closed period's archive the client that holds it is
// protected as well: the output may go neither into the archive nor into
// its client, however the archive was spelled (a trailing "/" or "/.", a
// link to it, "." from inside it).
//
// The same for an output already open as fd (standard output sent to a
// file by the shell), named shown in the reason.
std::string OpenOutputInsideDirectory(int fd, const std::string& shown, const std::string& protectedDirectory);

// The client directory that holds the directory open at directoryFd as a
// closed period's archive, as a new descriptor the caller closes; -1 when it
// is none. Decided by identity, not by the name the directory was reached
// by: its parent (the real one, not the one a spelling through a link
// suggests) holds a CLIENT file and, under a name PERIOD-... in any case,
// this very directory, not a link to it.
int OpenArchiveHolder(int directoryFd);

// One output file named on a command line, written whole and checked to
// the last call.
//
// A regular file (or a name not yet taken) is written beside its target in
// the target's own directory, synced, and renamed over the target once it
// is complete, so the target holds either what it held or the whole new
// output; on a failure the temporary file is removed. A link is followed to
// the file it leads to, which is replaced in its place; a link that leads to
// no file yet stays, and the file it names is made. A device or a pipe is
// written into directly (there is nothing to rename over), with every write
// checked. A directory is refused.
class OutputFile {
 public:
  explicit OutputFile(std::string path) : path_(std::move(path)) {}

  // Writes bytes as the whole output. False with Reason() set when the
  // output could not be written; the target is then as it was (or, for a
  // device or pipe, has what was written before the failure).
  bool Write(std::string_view bytes);
  const std::string& Reason() const { return reason_; }
  const std::string& Path() const { return path_; }

 private:
  bool Fail(const std::string& after, int error);

  std::string path_;
  std::string reason_;
};

// A stream buffer over an open descriptor (standard output) that checks
// every write: a write that fails or stops short ends the output, and the
// stream then fails. Finish() writes what is still held and returns
// whether every byte was written; the error is kept for the message.
class CheckedOutputBuffer : public std::streambuf {
 public:
  explicit CheckedOutputBuffer(int fd, std::size_t capacity = 1 << 16);
  ~CheckedOutputBuffer() override;
  CheckedOutputBuffer(const CheckedOutputBuffer&) = delete;
  CheckedOutputBuffer& operator=(const CheckedOutputBuffer&) = delete;

  bool Finish();
  // The errno of the first failed write, 0 while none failed.
  int Error() const { return error_; }

 protected:
  int_type overflow(int_type ch) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override;

 private:
  bool Drain();

  int fd_;
  std::vector<char> buffer_;
  int error_ = 0;
};
