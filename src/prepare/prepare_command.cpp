#include "prepare/prepare_command.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "command/output_among_inputs.h"
#include "command/prepare_choices.h"
#include "command/standard_streams.h"
#include "command/step_runner.h"
#include "command/terminal_text.h"
#include "display/geometry.h"
#include "picture/picture_limits.h"
#include "picture/prepared_bitmap.h"
#include "prepare/confined_reader.h"
#include "toolkit/errors.h"
#include "toolkit/safe_file.h"

namespace tavrik {
namespace {

// Whatever the file holds, it is read by a process of its own, locked down
// and within the limits, and nothing is written until it has answered.
// False when it failed, reported.
bool ReadWithinLimits(StepRunner& steps, const std::string& path, int frameNumber, BackgroundTone background,
                      WorkingPicture& picture) {
    return steps.Run(path, [&] { picture = ConfinedReader(path).ReadWorkingPicture(frameNumber, background); });
}

// Says which method was picked, when the command line chose none: a line
// for the picture, or where frames differ, one for each frame.
void TellPickedMethods(const PrepareRequest& request, const std::vector<Dither>& picked, std::ostream& err) {
    if (!request.Choices.PickMethod || picked.empty()) return;
    const bool alike = std::all_of(picked.begin(), picked.end(), [&](Dither d) { return d == picked.front(); });
    for (std::size_t i = 0; i < (alike ? 1 : picked.size()); ++i) {
        const std::string frame = alike ? "" : ", frame " + std::to_string(i + 1);
        err << OneLine(request.Picture + frame + ": " + PickedMethodWords(picked[i])) << "\n";
    }
}

// Bitmaps of an earlier run beyond the frames a picture holds would be listed
// with its own by `image NAME-*.bmp`, as frames it does not have.
void RefuseEarlierFrames(const PrepareRequest& request, int frames) {
    std::string left;
    for (int n = frames + 1; n <= 99; ++n) {
        const std::string name = FrameBitmapName(request.Output, n);
        struct stat info {};
        if (::lstat(name.c_str(), &info) == 0) left += " " + ShellFileName(name);
    }
    if (left.empty()) return;
    throw Exception("The picture \"" + request.Picture + "\" holds " + std::to_string(frames) +
                    (frames == 1 ? " frame" : " frames") +
                    ", and the bitmaps of an earlier run beyond them would be listed as its frames: remove them "
                    "first with \"rm" +
                    left + "\", or write these under another name");
}

// The bitmap of every frame, each as --frame N alone makes it: the frames are
// counted from the file's header and structure, then decoded in one pass
// within one budget of time and memory, and only then are the bitmaps made
// ready beside their targets and put in place as one.
ExitStatus PrepareEachFrame(StepRunner& steps, const PrepareRequest& request, std::ostream& err) {
    const std::string& path = request.Picture;
    std::vector<std::string> names;
    std::vector<std::string> bitmaps;
    std::vector<Dither> picked;
    {
        // One reader, and so one budget of time and memory, for the count and every frame.
        std::optional<ConfinedReader> reader;
        int frames = 0;
        if (!steps.Run(path, [&] { frames = reader.emplace(path).CountFrames(); })) return ExitStatus::Failed;
        if (frames > kImagesPerListing) {
            steps.Fail(path, "The picture \"" + path + "\" holds " + std::to_string(frames) +
                                 " frames, and a listing holds at most " + std::to_string(kImagesPerListing) +
                                 " images: take some of them with --frame N, one at a time");
            return ExitStatus::Failed;
        }
        for (int n = 1; n <= frames; ++n) names.push_back(FrameBitmapName(request.Output, n));
        const bool free = steps.Run("", [&] {
            for (const std::string& name : names) RefuseOutputAmongInputs(name, {path});
            RefuseEarlierFrames(request, frames);
        });
        if (!free) return ExitStatus::Failed;
        PrepareChoices choices = request.Choices;
        const bool read = steps.Run(path, [&] {
            reader->ReadEachFrame(frames, choices.Background, [&](const WorkingPicture& picture) {
                choices.FrameNumber = static_cast<int>(bitmaps.size()) + 1;
                bitmaps.push_back(PreparedBitmapFile(PreparedDots(picture, choices)));
                picked.push_back(HalftoneOf(picture, choices).Method);
            });
        });
        if (!read) return ExitStatus::Failed;
    }
    StagedFiles staged;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (!steps.Run(names[i], [&] { staged.Add(names[i], bitmaps[i]); })) return ExitStatus::Failed;
    if (!steps.Run("", [&] { staged.Publish(); })) return ExitStatus::Failed;
    std::string list;
    for (const std::string& name : names) list += OneLine(name) + "\n";
    TellPickedMethods(request, picked, err);
    return ExitStatusOf(WriteToStandardOutput(list, err));
}

}  // namespace

std::string FrameBitmapName(const std::string& output, int n) {
    char number[16];
    std::snprintf(number, sizeof number, "-%02d", n);
    return output.substr(0, output.size() - 4) + number + ".bmp";
}

ExitStatus PreparePicture(const std::string& executable, const PrepareRequest& request, std::ostream& err) {
    StepRunner steps(executable, err);
    if (request.EachFrame) return PrepareEachFrame(steps, request, err);
    if (!steps.Run("", [&] { RefuseOutputAmongInputs(request.Output, {request.Picture}); })) return ExitStatus::Failed;
    WorkingPicture picture;
    const PrepareChoices& choices = request.Choices;
    if (!ReadWithinLimits(steps, request.Picture, choices.FrameNumber, choices.Background, picture))
        return ExitStatus::Failed;
    const std::string bitmap = PreparedBitmapFile(PreparedDots(picture, choices));
    if (!steps.Run(request.Output, [&] { ReplaceFile(request.Output, bitmap); })) return ExitStatus::Failed;
    TellPickedMethods(request, {HalftoneOf(picture, choices).Method}, err);
    return ExitStatus::Done;
}

ExitStatus WriteWorkingPicture(const std::string& executable, const std::string& picture, int frameNumber,
                               BackgroundTone background, std::ostream& err) {
    StepRunner steps(executable, err);
    WorkingPicture working;
    if (!ReadWithinLimits(steps, picture, frameNumber, background, working)) return ExitStatus::Failed;
    const std::string bytes = EncodeWorkingPicture(working);
    return ExitStatusOf(steps.Run("", [&] { WriteOutput(kStandardStream, bytes); }));
}

}  // namespace tavrik
