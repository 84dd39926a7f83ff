#include "app/SingleInstance.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

bool isFifo(const juce::File& file)
{
    struct stat st
    {
    };
    return ::lstat(file.getFullPathName().toRawUTF8(), &st) == 0 && S_ISFIFO(st.st_mode);
}

} // namespace

SingleInstance::SingleInstance(const juce::File& settingsFile)
    : lockFile(settingsFile.withFileExtension("lock")), showFile(settingsFile.withFileExtension("show"))
{
}

SingleInstance::~SingleInstance()
{
    // The files stay: removing the lock file while another start waits on it
    // would let two programs hold "the" lock.
    if (showWriterFd >= 0)
        ::close(showWriterFd);
    if (showFd >= 0)
        ::close(showFd);
    if (lockFd >= 0)
        ::close(lockFd);
}

bool SingleInstance::acquire()
{
    if (lockFd >= 0)
        return true;
    lockFile.getParentDirectory().createDirectory();
    lockFd = ::open(lockFile.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFd < 0)
        return true;
    if (::flock(lockFd, LOCK_EX | LOCK_NB) != 0)
    {
        const bool taken = errno == EWOULDBLOCK;
        ::close(lockFd);
        lockFd = -1;
        if (taken)
            return false;
        return true;
    }

    const auto path = showFile.getFullPathName().toRawUTF8();
    if (!showFile.exists() && !isFifo(showFile))
        ::mkfifo(path, 0600);
    if (isFifo(showFile))
        showFd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // Once a later start has written and closed, a FIFO without writers reads
    // as ended and stays readable; a writer of our own keeps it quiet.
    if (showFd >= 0)
        showWriterFd = ::open(path, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    return true;
}

bool SingleInstance::askRunningInstanceToShow() const
{
    if (!isFifo(showFile))
        return false;
    // Non-blocking: with nobody reading, the open fails at once.
    const int fd = ::open(showFile.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const char request = 's';
    const bool sent = ::write(fd, &request, 1) == 1;
    ::close(fd);
    return sent;
}

bool SingleInstance::takeShowRequest()
{
    if (showFd < 0)
        return false;
    char buffer[64];
    bool any = false;
    for (;;)
    {
        const auto n = ::read(showFd, buffer, sizeof(buffer));
        if (n <= 0)
            break;
        any = true;
    }
    return any;
}
