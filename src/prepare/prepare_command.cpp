#include "prepare/prepare_command.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "command/output_among_inputs.h"
#include "command/prepare_choices.h"
#include "command/standard_streams.h"
#include "command/step_runner.h"
#include "command/terminal_text.h"
#include "display/geometry.h"
#include "picture/prepared_bitmap.h"
#include "prepare/picture_limits.h"
#include "prepare/picture_reader.h"
#include "prepare/reading_limits.h"
#include "toolkit/application.h"
#include "toolkit/safe_file.h"

namespace tavrik {
namespace {

// Whatever the file holds, reading it ends within the limits; past them the
// process ends, before anything is written. False when it failed, reported.
bool ReadWithinLimits(StepRunner& steps, const std::string& path, int frameNumber, BackgroundTone background,
                      WorkingPicture& picture) {
    const auto line = [&](const std::string& why) {
        return OneLine(ErrorBoxText(PictureError(path, why).Message())) + "\n";
    };
    const ReadingLimits limits(kMaxReadingSeconds, kMaxReadingMemory, line(TakesTooLong()), line(NeedsTooMuchMemory()));
    return steps.Run(path, [&] { picture = ReadWorkingPicture(path, frameNumber, background); });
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

// NAME.bmp's bitmap of frame n: NAME-01.bmp, NAME-02.bmp ...
std::string FrameBitmapName(const std::string& output, int n) {
    char number[8];
    std::snprintf(number, sizeof number, "-%02d", n);
    return output.substr(0, output.size() - 4) + number + ".bmp";
}

// The bitmap of every frame, each as --frame N alone makes it, all read before
// any is written, then all made ready beside their targets before any takes
// its place.
ExitStatus PrepareEachFrame(StepRunner& steps, const PrepareRequest& request, std::ostream& err) {
    PrepareChoices choices = request.Choices;
    WorkingPicture picture;
    if (!ReadWithinLimits(steps, request.Picture, 1, choices.Background, picture)) return ExitStatus::Failed;
    const int frames = picture.Frames;
    if (frames > kImagesPerListing) {
        steps.Fail(request.Picture, "The picture \"" + request.Picture + "\" holds " + std::to_string(frames) +
                                        " frames, and a listing holds at most " + std::to_string(kImagesPerListing) +
                                        " images: take some of them with --frame N, one at a time");
        return ExitStatus::Failed;
    }
    std::vector<std::string> names;
    for (int n = 1; n <= frames; ++n) names.push_back(FrameBitmapName(request.Output, n));
    for (const std::string& name : names)
        if (!steps.Run("", [&] { RefuseOutputAmongInputs(name, {request.Picture}); })) return ExitStatus::Failed;
    std::vector<std::string> bitmaps;
    std::vector<Dither> picked;
    for (int n = 1; n <= frames; ++n) {
        choices.FrameNumber = n;
        if (n > 1 && !ReadWithinLimits(steps, request.Picture, n, choices.Background, picture))
            return ExitStatus::Failed;
        bitmaps.push_back(PreparedBitmapFile(PreparedDots(picture, choices)));
        picked.push_back(HalftoneOf(picture, choices).Method);
    }
    std::vector<std::unique_ptr<StagedFile>> staged;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (!steps.Run(names[i], [&] { staged.push_back(std::make_unique<StagedFile>(names[i], bitmaps[i])); }))
            return ExitStatus::Failed;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (!steps.Run(names[i], [&] { staged[i]->Publish(); })) return ExitStatus::Failed;
    std::string list;
    for (const std::string& name : names) list += OneLine(name) + "\n";
    TellPickedMethods(request, picked, err);
    return ExitStatusOf(WriteToStandardOutput(list, err));
}

}  // namespace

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
