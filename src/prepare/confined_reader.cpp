/*
 * Forks a child to decode one picture and talks to it over pipes. Ask sends a question; Next
 * gathers the bytes that come back until a whole answer stands in the buffer, and the calling
 * method checks its kind. A refusal from the child becomes an exception. When the child ends early
 * or breaks the protocol, Stopped closes the pipes, collects it and throws. Answers carry no mark
 * of their question, so their order alone ties them to it.
 */
#include "prepare/confined_reader.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>

#include "command/terminal_text.h"
#include "picture/grey_picture.h"
#include "picture/picture_limits.h"
#include "prepare/picture_reader.h"
#include "prepare/reading_limits.h"
#include "prepare/sandbox_lockdown.h"
#include "toolkit/application.h"
#include "toolkit/errors.h"
#include "toolkit/file_descriptor.h"
#include "toolkit/runtime.h"

namespace tavrik {
namespace {

// The reader's descriptors, from 0; it keeps no other.
constexpr int kPicture = 0;
constexpr int kAnswers = 1;
constexpr int kReports = 2;  // its standard error: the line of a limit passed
static_assert(kReports == STDERR_FILENO, "the reading limits write their lines to standard error");
constexpr int kQuestions = 3;
constexpr int kReaderDescriptors = 4;
// Those, and libvips' copies of the picture's descriptor.
constexpr int kReaderOpenDescriptors = 16;

// A question is its kind and two numbers; an answer its kind, its length and
// its bytes. Kinds: N (count the frames) is answered C (the count); R (read
// frame n on background b) P (the working picture); A (every one of n frames)
// a P for each, then D. Any question may be answered E (the refusal).
constexpr std::size_t kQuestionBytes = 9;
constexpr std::size_t kAnswerHeadBytes = 5;
constexpr std::size_t kMostRefusalBytes = std::size_t{64} * 1024;
constexpr std::size_t kMostReportBytes = 4096;

// Lowest byte first: 258 goes out as 2, 1, 0, 0. NumberAt reads the same order back.
void PutNumber(std::string& to, std::uint32_t n) {
    for (int i = 0; i < 4; ++i) to.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
}

std::uint32_t NumberAt(std::string_view from, std::size_t at) {
    std::uint32_t n = 0;
    // The cast keeps a byte of 0x80 or more from being sign-extended over the higher bytes. The
    // caller sees to it that four bytes lie at `at`.
    for (int i = 3; i >= 0; --i) n = (n << 8) | static_cast<unsigned char>(from[at + static_cast<std::size_t>(i)]);
    return n;
}

bool SendAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Built alike on both sides from the path and the reason, so that Stopped can recognise a limit's
// line by comparing it whole.
std::string LimitLine(const std::string& path, const std::string& why) {
    return OneLine(ErrorBoxText(PictureError(path, why).Message())) + "\n";
}

// In the reader --------------------------------------------------------------

void Answer(char kind, std::string_view bytes) {
    std::string head(1, kind);
    PutNumber(head, static_cast<std::uint32_t>(bytes.size()));
    // Nobody is left to answer: the parent is gone.
    if (!SendAll(kAnswers, head) || !SendAll(kAnswers, bytes)) ::_exit(1);
}

bool ReadQuestion(std::string& question) {
    question.assign(kQuestionBytes, '\0');
    std::size_t got = 0;
    while (got < question.size()) {
        const ssize_t n = ::read(kQuestions, question.data() + got, question.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

void AnswerQuestion(const std::string& path, const std::string& question) {
    const auto number = static_cast<int>(NumberAt(question, 1));
    const auto background = NumberAt(question, 5) == 1 ? BackgroundTone::Black : BackgroundTone::White;
    switch (question[0]) {
    case 'N': {
        std::string count;
        PutNumber(count, static_cast<std::uint32_t>(CountFrames(kPicture, path)));
        return Answer('C', count);
    }
    case 'R': return Answer('P', EncodeWorkingPicture(ReadWorkingPicture(kPicture, path, number, background)));
    case 'A':
        // Each frame is sent as soon as it is handed over, so a refusal further on follows the
        // pictures already sent, as an E in place of D.
        ReadEachFrame(kPicture, path, number, background,
                      [](const WorkingPicture& working) { Answer('P', EncodeWorkingPicture(working)); });
        return Answer('D', {});
    default: ::_exit(1);
    }
}

[[noreturn]] void Serve(const std::string& path) {
    try {
        // Comes before the limits and the lock-down, so neither is in force during the loading. A
        // failure is sent before any question is read, and the parent meets it as the answer to
        // its first.
        LoadDecoders(kPicture);
    } catch (const Exception& error) {
        Answer('E', error.Message());
        ::_exit(0);
    }
    // Kept until the process ends.
    const ReadingLimits limits(kMaxReadingSeconds, kMaxReadingMemory, LimitLine(path, TakesTooLong()),
                               LimitLine(path, NeedsTooMuchMemory()));
    try {
        LockDown({.KeptDescriptors = kReaderDescriptors, .OpenDescriptors = kReaderOpenDescriptors});
    } catch (const Exception& error) {
        Answer('E', PictureError(path, "it is never read unconfined, and its reader cannot be locked down here: " +
                                           error.Message())
                        .Message());
        ::_exit(0);
    }
    std::string question;
    while (ReadQuestion(question)) {
        try {
            AnswerQuestion(path, question);
        } catch (const Exception& error) {
            Answer('E', error.Message());
        } catch (const std::bad_alloc&) {
            Answer('E', PictureError(path, NeedsTooMuchMemory()).Message());
        }
    }
    ::_exit(0);
}

// Puts the reader's descriptors at 0 .. 3, whatever numbers they have now.
void PlaceDescriptors(const int (&fds)[kReaderDescriptors]) {
    // Copies above the target range first: were the pipe for answers at 0 now, putting the picture
    // there at once would close it before it was moved.
    int high[kReaderDescriptors];
    for (int i = 0; i < kReaderDescriptors; ++i) high[i] = ::fcntl(fds[i], F_DUPFD, kReaderDescriptors);
    for (int i = 0; i < kReaderDescriptors; ++i)
        if (high[i] < 0 || ::dup2(high[i], i) != i) ::_exit(1);
}

// Here -----------------------------------------------------------------------

std::size_t MostBytesOf(char kind) {
    switch (kind) {
    case 'C': return 4;
    case 'P': return kMaxEncodedWorkingPicture;
    case 'E': return kMostRefusalBytes;
    case 'D': return 0;
    default: return SIZE_MAX;
    }
}

// Appends what `fd` has to `to` (at most `most` bytes kept); false at its end.
bool ReadSome(int fd, std::string& to, std::size_t most) {
    char buffer[65536];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) return errno == EINTR || errno == EAGAIN;
    if (n == 0) return false;
    // Bytes past `most` are read and dropped, so that the writer is not held up: with 4000 kept of
    // 4096, a read of 200 adds 96. The inner minimum keeps the subtraction from wrapping.
    to.append(buffer, std::min(static_cast<std::size_t>(n), most - std::min(most, to.size())));
    return true;
}

// Why the reader ended, as the refusal says it.
std::string WhyEnded(int status) {
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        const char* name = ::sigabbrev_np(signal);
        const std::string named = name != nullptr ? std::string("SIG") + name : "signal " + std::to_string(signal);
        if (signal == SIGSYS)
            return "it made a system call that reading a picture does not need, and its filter ended it (" + named +
                   ")";
        return "it was ended by " + named;
    }
    return "it ended with status " + std::to_string(WEXITSTATUS(status)) + " before it answered";
}

}  // namespace

struct ConfinedReader::Answer {
    char Kind = 0;
    std::string Bytes;
};

ConfinedReader::ConfinedReader(const std::string& path) : path_(path) {
    const FileDescriptor picture(OpenRegularFile(path));
    int questions[2];
    int answers[2];
    int reports[2];
    if (::pipe2(questions, O_CLOEXEC) != 0)
        throw PictureError(path, "its reader cannot be started: " + OsErrorText(errno));
    // The child's ends belong to objects local to this constructor, so the parent's copies close
    // when it returns. Were the parent to keep the writing end of the answers, it would never see
    // their end when the child dies.
    const FileDescriptor questionsRead(questions[0]);
    questions_ = questions[1];
    if (::pipe2(answers, O_CLOEXEC) != 0)
        throw PictureError(path, "its reader cannot be started: " + OsErrorText(errno));
    const FileDescriptor answersWrite(answers[1]);
    answers_ = answers[0];
    if (::pipe2(reports, O_CLOEXEC) != 0)
        throw PictureError(path, "its reader cannot be started: " + OsErrorText(errno));
    const FileDescriptor reportsWrite(reports[1]);
    reports_ = reports[0];
    // Taken before the fork: if the parent died before prctl took effect, no signal would come,
    // but getppid would no longer give this number.
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ < 0) throw PictureError(path, "its reader cannot be started: " + OsErrorText(errno));
    if (pid_ == 0) {
        // A reader outlives no parent, even one killed before it could end it.
        if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent) ::_exit(1);
        // Nothing may be thrown out of the child: it would unwind into a second copy of the
        // caller's program.
        try {
            PlaceDescriptors({picture.get(), answersWrite.get(), reportsWrite.get(), questionsRead.get()});
            Serve(path);
        } catch (...) {
            ::_exit(1);
        }
    }
}

ConfinedReader::~ConfinedReader() { End(); }

// May be called again: each descriptor closed becomes -1, and so does the pid once the child is
// waited for. The check on the pid matters, as kill with -1 would signal every process this one
// may signal.
void ConfinedReader::End() {
    for (int* fd : {&questions_, &answers_, &reports_})
        if (*fd >= 0) ::close(std::exchange(*fd, -1));
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
    }
}

// A failed send is not raised here; it closes the pipe, and Next then finds the child's refusal or
// its end.
void ConfinedReader::Ask(const std::string& question) {
    // A reader that is gone has left its last words in its pipes.
    if (questions_ >= 0 && !SendAll(questions_, question)) ::close(std::exchange(questions_, -1));
}

ConfinedReader::Answer ConfinedReader::Next() {
    for (;;) {
        // The buffer is tried before the pipes, as one read may bring several answers, and those
        // sent before the child ended must still be given out.
        if (answerBytes_.size() >= kAnswerHeadBytes) {
            const char kind = answerBytes_[0];
            const std::size_t size = NumberAt(answerBytes_, 1);
            // Checked from the head alone: a C that announces 5 bytes is refused without waiting
            // for them.
            if (size > MostBytesOf(kind)) Stopped("an answer longer than any it may give");
            if (answerBytes_.size() >= kAnswerHeadBytes + size) {
                Answer answer{kind, answerBytes_.substr(kAnswerHeadBytes, size)};
                answerBytes_.erase(0, kAnswerHeadBytes + size);
                return answer;
            }
        }
        // The answers have ended with no whole one left, so the reason is sought in how the child
        // ended.
        if (answers_ < 0) Stopped(nullptr);
        pollfd polled[2] = {{answers_, POLLIN, 0}, {reports_, POLLIN, 0}};
        // The reports are drained while waiting too, or a child writing more than their pipe holds
        // would block. Once closed, they drop out of the poll.
        if (::poll(polled, reports_ >= 0 ? 2 : 1, -1) < 0) {
            if (errno == EINTR) continue;
            Stopped("nothing that can be waited for");
        }
        if (polled[0].revents != 0 && !ReadSome(answers_, answerBytes_, SIZE_MAX)) ::close(std::exchange(answers_, -1));
        if (reports_ >= 0 && polled[1].revents != 0 && !ReadSome(reports_, reportBytes_, kMostReportBytes))
            ::close(std::exchange(reports_, -1));
    }
}

void ConfinedReader::Stopped(const char* gaveBack) {
    if (questions_ >= 0) ::close(std::exchange(questions_, -1));
    if (answers_ >= 0) ::close(std::exchange(answers_, -1));
    // A child that broke the protocol is killed at once, whatever its status; below, the way it
    // ended is what explains the failure.
    if (gaveBack != nullptr) {
        End();
        throw PictureError(path_, std::string("the picture reader was stopped: it gave back ") + gaveBack);
    }
    // Its standard error ends when it does; one that holds it open and
    // lingers is ended after a while, as it has nothing more to say.
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
    pollfd polled{pidfd, POLLIN, 0};
    // Waits at most 10000 ms for the exit, which makes the pidfd readable. Without a pidfd the
    // kill comes at once; a child that has already exited keeps its exit status.
    if (pidfd < 0 || ::poll(&polled, 1, 10000) <= 0) ::kill(pid_, SIGKILL);
    if (pidfd >= 0) ::close(pidfd);
    while (reports_ >= 0)
        if (!ReadSome(reports_, reportBytes_, kMostReportBytes)) ::close(std::exchange(reports_, -1));
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    // Only the lines of its own limits are taken from it as they are.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 1) {
        // Up to and including the first newline. Without one, npos + 1 wraps to 0 and the line is
        // empty, so none of the tests below holds.
        const std::string line = reportBytes_.substr(0, reportBytes_.find('\n') + 1);
        if (line == LimitLine(path_, TakesTooLong())) throw PictureError(path_, TakesTooLong());
        if (line == LimitLine(path_, NeedsTooMuchMemory())) throw PictureError(path_, NeedsTooMuchMemory());
        if (line.starts_with("The imaging library failed: ")) throw Exception(OneLine(line.substr(0, line.size() - 1)));
    }
    throw PictureError(path_, "the picture reader was stopped: " + WhyEnded(status));
}

WorkingPicture ConfinedReader::ReadWorkingPicture(int frameNumber, BackgroundTone background) {
    std::string question = "R";
    PutNumber(question, static_cast<std::uint32_t>(frameNumber));
    PutNumber(question, background == BackgroundTone::Black ? 1 : 0);
    Ask(question);
    const Answer answer = Next();
    if (answer.Kind == 'E') throw Exception(answer.Bytes);
    if (answer.Kind != 'P') Stopped("an answer to another question");
    return Decoded(answer.Bytes);
}

WorkingPicture ConfinedReader::Decoded(const std::string& bytes) {
    // Bytes that do not decode break the protocol rather than refuse the picture, so the child is
    // ended. Stopped never returns, so no value is needed after the catch.
    try {
        return DecodeWorkingPicture(bytes);
    } catch (const Exception&) {
        Stopped("what is no working picture");
    }
}

int ConfinedReader::CountFrames() {
    std::string question = "N";
    PutNumber(question, 0);
    PutNumber(question, 0);
    Ask(question);
    const Answer answer = Next();
    if (answer.Kind == 'E') throw Exception(answer.Bytes);
    // A wrong kind or length becomes 0, which the range check below refuses along with counts
    // above kMostFrames + 1.
    const std::uint32_t frames = answer.Kind == 'C' && answer.Bytes.size() == 4 ? NumberAt(answer.Bytes, 0) : 0;
    if (frames < 1 || frames > static_cast<std::uint32_t>(kMostFrames) + 1) Stopped("a count of frames it cannot hold");
    return static_cast<int>(frames);
}

void ConfinedReader::ReadEachFrame(int frames, BackgroundTone background,
                                   const std::function<void(const WorkingPicture&)>& take) {
    std::string question = "A";
    PutNumber(question, static_cast<std::uint32_t>(frames));
    PutNumber(question, background == BackgroundTone::Black ? 1 : 0);
    Ask(question);
    // For 2 frames the answers must be P, P, D; a D after one picture, or a third P, stops the
    // child. Each picture goes to `take` before the next answer is looked at, so some may have
    // been taken when a refusal comes.
    for (int taken = 0;; ++taken) {
        const Answer answer = Next();
        if (answer.Kind == 'E') throw Exception(answer.Bytes);
        if (answer.Kind == 'D' && taken == frames) return;
        if (answer.Kind != 'P' || taken == frames) Stopped("more or fewer frames than it was asked for");
        take(Decoded(answer.Bytes));
    }
}

}  // namespace tavrik
