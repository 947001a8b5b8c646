// Opening a file the user named, for reading, without ever waiting on it.
//
// A name in a folder may be a FIFO, a device or a socket, or a link to one. A
// plain open of a FIFO waits for a writer for good, and a read of /dev/zero never
// ends. So the file is opened with O_NONBLOCK (a FIFO opens at once), and the
// open descriptor itself is asked what it is (fstat: the link's target, with no
// gap between the test and the use); anything but a regular file is closed again.
#pragma once

#include <string>

namespace iw {

// The descriptor of AFileName opened read-only (blocking mode back on, close on
// exec), or -1 with AReason saying why: the system's text ("No such file or
// directory"), or "it is not a regular file (a pipe)" and the like.
int OpenRegularFileForRead(const std::string& AFileName, std::string& AReason);

}  // namespace iw
