#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

#include "picture/framing.h"

namespace tavrik {

// A picture read by a process of its own that can do nothing else: forked
// when the picture is opened, it loads the decoders that the picture's first
// bytes call for, sets the reading limits of reading_limits.h and locks itself
// down (sandbox_lockdown.h) before it parses a byte; then it holds the
// picture's descriptor, a pipe of questions from here and two back, one for
// its answers and one for the line of a limit it passed. Every answer is
// checked here before it is believed. The three readings are those of
// picture_reader.h, with its refusals; and where the reader cannot be locked
// down, or is stopped (by its filter, a signal, a limit), Exception says so
// ("Cannot read the picture "x.png": the picture reader was stopped: ...").
// One budget of time and memory covers every reading of one reader.
class ConfinedReader {
public:
    // Opens the picture: EFOpenError as OpenRegularFile raises it.
    explicit ConfinedReader(const std::string& path);
    ~ConfinedReader();  // ends the reader, if it still runs
    ConfinedReader(const ConfinedReader&) = delete;
    ConfinedReader& operator=(const ConfinedReader&) = delete;

    WorkingPicture ReadWorkingPicture(int frameNumber, BackgroundTone background);
    int CountFrames();
    void ReadEachFrame(int frames, BackgroundTone background, const std::function<void(const WorkingPicture&)>& take);

    pid_t ProcessId() const { return pid_; }

private:
    struct Answer;
    void Ask(const std::string& question);
    Answer Next();
    WorkingPicture Decoded(const std::string& bytes);
    // Raises the refusal of a reader that ended, or that gave back
    // `gaveBack` ("what is no working picture"), which is then ended.
    [[noreturn]] void Stopped(const char* gaveBack);
    void End();

    std::string path_;
    pid_t pid_ = -1;
    int questions_ = -1;
    int answers_ = -1;
    int reports_ = -1;
    std::string answerBytes_;
    std::string reportBytes_;
};

}  // namespace tavrik
