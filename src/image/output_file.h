// Where a picture goes, written so that no file is ever destroyed or left half-written.
//
// A regular file, or a name no file has yet, receives the picture through a temporary file
// beside it: created when the output is prepared, so that a folder that cannot take the picture
// is known before any work; renamed over the target only once the whole picture is written and
// on disk; removed on any failure. A file its user may not write is refused, as a rewrite would
// be, and so is one a sticky folder keeps from being renamed over. The temporary file starts with
// the mode a new file gets there, or the mode (and, where permitted, the owner) of the file it
// replaces. A symbolic link is followed to the file it names, and that file is replaced, never
// the link.
//
// What exists and is no regular file is never removed or replaced: standard output ("-"), a FIFO
// and a character device are written in place; a directory, a block device and a socket are
// refused.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <string>

#include "image/result.h"

namespace image {

class OutputFile {
 public:
  // Checks that `path` can take a picture and makes it ready, or says why it cannot. A character
  // device is opened now; a FIFO only by open_for_writing.
  static Result<OutputFile> prepare(const std::string& path);

  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&&) = delete;
  OutputFile(const OutputFile&) = delete;
  ~OutputFile();  // closes what it opened and removes the temporary file unless committed

  // Whether two outputs end in one file: the same inode when the file exists, the same place in
  // the same folder when it is still to be made.
  bool same_file_as(const OutputFile& other) const;
  // Whether what is written here lands on this process's standard output.
  bool reaches_standard_output() const;

  // The descriptor to write the picture to. A FIFO is opened here, which waits for a reader.
  Result<int> open_for_writing();
  // Once the picture is written: the temporary file flushed to disk and closed.
  Result<> finish();
  // The finished temporary file renamed over the target. Nothing to do when written in place.
  Result<> commit();

  // For a process that is ending at once, from any thread: removes the temporary file unless it
  // was committed, and touches nothing else. The caller keeps commit() from running meanwhile.
  void remove_temporary() const noexcept;

 private:
  enum class Kind : std::uint8_t { replaced, in_place, standard_output };

  // Which file this is, to tell two outputs apart.
  struct Identity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    std::string new_name;  // when it does not exist: its folder's real path, a slash, its name

    static Identity of(const struct stat& st) { return {true, st.st_dev, st.st_ino, {}}; }
    // One file: the same inode when it exists, else the same name to be made.
    friend bool operator==(const Identity&, const Identity&) = default;
  };

  OutputFile() = default;
  static Result<OutputFile> written_in_place(const std::string& path, const struct stat& st);
  static Result<OutputFile> replaced(const std::string& path);

  Kind kind_ = Kind::replaced;
  std::string target_;  // the file the picture ends in, symbolic links followed
  // Replaced: the file written, in the target's folder, until it is renamed over the target.
  std::string temporary_;
  int fd_ = -1;  // standard output's is never closed here
  Identity identity_;
};

}  // namespace image
