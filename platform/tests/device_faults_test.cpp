// The file services in front of the critical-error handler: which errno is a
// device failure with which code, and what Retry, Fail and Quit do to the call.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "platform/headless.h"

namespace {

using platform::CriticalAnswer;
using platform::FileCall;

// One row of the errno table: the file call, the host errno it fails with, and the device-error
// code expected, or -1 where the error is not a device failure and the handler is not asked.
struct Mapping {
    FileCall call;
    int err;
    int code;
};

// The code depends on the call as well as the errno: EIO is 11 on a read, 10 on a write, sync or
// close, and 12 on an open or seek, while EROFS is 0 on any call listed.
TEST(DeviceErrorCode, FollowsTheTable) {
    const Mapping table[] = {
        {FileCall::write, EROFS, 0},     {FileCall::open, EROFS, 0},      {FileCall::open, ENXIO, 1},
        {FileCall::read, ENODEV, 1},     {FileCall::open, ENOMEDIUM, 2},  {FileCall::write, EBUSY, 2},
        {FileCall::read, EAGAIN, 2},     {FileCall::read, EIO, 11},       {FileCall::write, EIO, 10},
        {FileCall::sync, EIO, 10},       {FileCall::close, EIO, 10},      {FileCall::write, ENOSPC, 10},
        {FileCall::write, EDQUOT, 10},   {FileCall::write, EFBIG, 10},    {FileCall::sync, ENOSPC, 10},
        {FileCall::open, EIO, 12},       {FileCall::seek, EIO, 12},       {FileCall::mkdir, ENOSPC, 12},
        {FileCall::open, ENOENT, -1},    {FileCall::open, EACCES, -1},    {FileCall::write, EBADF, -1},
        {FileCall::read, EINTR, -1},     {FileCall::mkdir, EEXIST, -1},   {FileCall::sync, EINVAL, -1},
    };
    for (const Mapping& m : table)
        EXPECT_EQ(platform::device_error_code(m.call, m.err), m.code)
            << "call " << static_cast<int>(m.call) << " errno " << m.err;
}

// A handler that answers from a list and remembers the codes it was asked with.
std::vector<CriticalAnswer> answers;
std::vector<int> asked;
// Hands out the queued answers front first, so each test must queue one answer for every time it
// expects to be asked.
CriticalAnswer scripted_handler(int code) {
    asked.push_back(code);
    CriticalAnswer a = answers.front();
    answers.erase(answers.begin());
    return a;
}

class DeviceFaults : public ::testing::Test {
protected:
    platform::HeadlessPc pc;
    std::string path;
    int fd = -1;

    // The answer queue and the record of codes are globals shared by every test, so they are
    // emptied before each one.
    void SetUp() override {
        platform::set_pc(&pc);
        answers.clear();
        asked.clear();
        pc.set_critical_handler(scripted_handler);
        // mkstemp rewrites the XXXXXX in place, which is why the name is a writable array and the
        // path is copied only afterwards.
        char name[] = "/tmp/device_faults_XXXXXX";
        fd = ::mkstemp(name);
        ASSERT_GE(fd, 0);
        path = name;
    }
    void TearDown() override {
        // A test that has already released the descriptor sets fd to -1, so it is not closed a
        // second time.
        if (fd >= 0) ::close(fd);
        ::unlink(path.c_str());
    }
    std::string contents() {
        char buf[64] = {};
        // pread reads from offset 0 without moving the file position, which some tests check
        // afterwards.
        long n = ::pread(fd, buf, sizeof buf, 0);
        return std::string(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
    }
};

// Both injected faults map to code 10 and are answered with Retry; the call then returns the full
// six bytes and writes them once.
TEST_F(DeviceFaults, RetryRepeatsTheCallUntilItWorks) {
    pc.fail_call(FileCall::write, 1, ENOSPC);
    pc.fail_call(FileCall::write, 2, EIO);
    answers = {CriticalAnswer::retry, CriticalAnswer::retry};
    ASSERT_EQ(pc.dos_write(fd, "record", 6), 6);
    EXPECT_EQ(asked, (std::vector<int>{10, 10}));
    EXPECT_EQ(contents(), "record");
}

// The file-size limit stops a real write part way, after it has moved the
// file position; the handler lifts the limit, as a user frees space, and retries.
rlimit size_limit_before;
int limited_fd = -1;
off_t position_at_fault = -1;
CriticalAnswer lift_size_limit_and_retry(int code) {
    asked.push_back(code);
    // The position is taken before the limit is lifted, to show the failed attempt had already
    // moved it.
    position_at_fault = ::lseek(limited_fd, 0, SEEK_CUR);
    ::setrlimit(RLIMIT_FSIZE, &size_limit_before);
    return CriticalAnswer::retry;
}

// Worked case: the file holds 10 bytes, the position is 8 and the limit is 12, so the first
// attempt writes 4 bytes and leaves the position at 12; the retry must start again at 8, giving 16
// bytes and a position of 16.
TEST_F(DeviceFaults, RetryRewritesFromTheSamePlace) {
    ASSERT_EQ(pc.dos_write(fd, "0123456789", 10), 10);
    ASSERT_EQ(pc.dos_seek(fd, 8), 8);
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &size_limit_before), 0);
    // Over the limit a write gets EFBIG (and SIGXFSZ, which would end the test).
    auto old_xfsz = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = size_limit_before;
    small.rlim_cur = 12;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    limited_fd = fd;
    pc.set_critical_handler(lift_size_limit_and_retry);

    const long written = pc.dos_write(fd, "abcdefgh", 8);
    ::setrlimit(RLIMIT_FSIZE, &size_limit_before);
    std::signal(SIGXFSZ, old_xfsz);
    ASSERT_EQ(written, 8);
    EXPECT_EQ(asked, (std::vector<int>{10}));  // EFBIG on a write is a write fault
    EXPECT_EQ(position_at_fault, 12) << "the failed write had moved the position";
    EXPECT_EQ(contents(), "01234567abcdefgh");
    EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 16);
}

TEST_F(DeviceFaults, FailReturnsTheHostErrno) {
    pc.fail_call(FileCall::read, 1, EIO);
    answers = {CriticalAnswer::fail};
    char buf[4];
    errno = 0;
    // With Fail the call gives up at once: -1, errno left as the host error, and the read's code
    // 11 asked once.
    EXPECT_EQ(pc.dos_read(fd, buf, 4), -1);
    EXPECT_EQ(errno, EIO);
    EXPECT_EQ(asked, (std::vector<int>{11}));
}

TEST_F(DeviceFaults, QuitEndsWithStatus3) {
    pc.fail_call(FileCall::sync, 1, EIO);
    answers = {CriticalAnswer::quit};
    try {
        // Quit does not return from the call; it throws Terminated carrying status 3.
        pc.dos_sync(fd);
        FAIL() << "Quit must end the program";
    } catch (const platform::Terminated& t) {
        EXPECT_EQ(t.status, 3);
    }
}

TEST_F(DeviceFaults, OrdinaryErrorsAndAMissingHandlerDoNotAsk) {
    errno = 0;
    EXPECT_EQ(pc.dos_open("/nonexistent/dir/file", platform::OpenMode::read), -1);
    EXPECT_EQ(errno, ENOENT);
    // With no handler a device error such as ENOSPC is returned to the caller directly.
    pc.set_critical_handler(nullptr);
    pc.fail_call(FileCall::write, 1, ENOSPC);
    EXPECT_EQ(pc.dos_write(fd, "x", 1), -1);
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_TRUE(asked.empty());
}

TEST_F(DeviceFaults, FailedCloseAsksOnceAndReleasesTheHandle) {
    pc.fail_call(FileCall::close, 1, EIO);
    answers = {CriticalAnswer::retry};
    // The close is not repeated even when the answer is Retry, and the descriptor is released
    // regardless.
    EXPECT_EQ(pc.dos_close(fd), -1);
    EXPECT_EQ(asked, (std::vector<int>{10}));
    EXPECT_EQ(::fcntl(fd, F_GETFD), -1) << "the handle is gone even though the close failed";
    // Cleared so TearDown does not close a descriptor number that may already belong to something
    // else.
    fd = -1;
}

TEST_F(DeviceFaults, DevFullFailsAsWriteFault) {
    // /dev/full fails every write with ENOSPC, so the first Retry meets the same fault and only
    // the Fail answer ends the call.
    int full = pc.dos_open("/dev/full", platform::OpenMode::read_write);
    ASSERT_GE(full, 0);
    answers = {CriticalAnswer::retry, CriticalAnswer::fail};
    EXPECT_EQ(pc.dos_write(full, "abc", 3), -1);
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_EQ(asked, (std::vector<int>{10, 10}));
    pc.dos_close(full);
}

}  // namespace
