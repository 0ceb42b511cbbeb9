#pragma once
// Reads, writes and waits on the system's descriptors and processes that go on where a signal
// broke them off, and the lists exec takes. Only the lists allocate, so a child between fork and
// exec may use the rest.
#include <cstddef>
#include <string>
#include <sys/types.h>
#include <vector>

namespace Descriptors {

// Writes all size bytes; false when the descriptor takes no more (errno says why where the
// system said it).
bool WriteAll(int fd, const void *data, size_t size);
// One read: the bytes read, 0 at the end, -1 on an error (errno says which).
ssize_t Read(int fd, void *data, size_t size);
// Exactly size bytes; false on an error or at the end before them.
bool ReadExactly(int fd, void *data, size_t size);
// The child's status (as waitpid gives it) once it has ended.
int WaitStatus(pid_t pid);
// The strings as exec takes a list of them: their pointers and a null. Made before the fork, it
// stays valid while the strings live unchanged.
std::vector<char *> ExecList(std::vector<std::string> &strings);
// Marks every descriptor from first upwards close-on-exec, so that what this process inherited or
// opened reaches no program it starts.
void CloseOnExecFrom(int first);

} // namespace Descriptors
