#include "prepare/prepare_command.h"

#include "command/output_among_inputs.h"
#include "command/standard_streams.h"
#include "command/step_runner.h"
#include "command/terminal_text.h"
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
bool ReadWithinLimits(StepRunner& steps, const std::string& path, int frameNumber, Framing framing,
                      WorkingPicture& picture) {
    const auto line = [&](const std::string& why) {
        return OneLine(ErrorBoxText(PictureError(path, why).Message())) + "\n";
    };
    const ReadingLimits limits(kMaxReadingSeconds, kMaxReadingMemory, line(TakesTooLong()), line(NeedsTooMuchMemory()));
    return steps.Run(path, [&] { picture = ReadWorkingPicture(path, frameNumber, framing); });
}

}  // namespace

ExitStatus PreparePicture(const std::string& executable, const PrepareRequest& request, std::ostream& err) {
    StepRunner steps(executable, err);
    if (!steps.Run("", [&] { RefuseOutputAmongInputs(request.Output, {request.Picture}); })) return ExitStatus::Failed;
    WorkingPicture picture;
    if (!ReadWithinLimits(steps, request.Picture, request.Choices.FrameNumber, request.Choices.Frame, picture))
        return ExitStatus::Failed;
    const std::string bitmap = PreparedBitmapFile(PreparedDots(picture, request.Choices));
    return ExitStatusOf(steps.Run(request.Output, [&] { ReplaceFile(request.Output, bitmap); }));
}

ExitStatus WriteWorkingPicture(const std::string& executable, const std::string& picture, int frameNumber,
                               std::ostream& err) {
    StepRunner steps(executable, err);
    WorkingPicture working;
    if (!ReadWithinLimits(steps, picture, frameNumber, Framing::Fit, working)) return ExitStatus::Failed;
    const std::string bytes = EncodeWorkingPicture(working);
    return ExitStatusOf(steps.Run("", [&] { WriteOutput(kStandardStream, bytes); }));
}

}  // namespace tavrik
