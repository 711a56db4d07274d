#include "prepare/prepare_command.h"

#include <optional>

#include "command/output_among_inputs.h"
#include "command/step_runner.h"
#include "command/terminal_text.h"
#include "prepare/picture_limits.h"
#include "picture/prepared_bitmap.h"
#include "prepare/reading_limits.h"
#include "toolkit/application.h"
#include "toolkit/safe_file.h"

namespace tavrik {

ExitStatus PreparePicture(const std::string& executable, const PrepareRequest& request, std::ostream& err) {
    StepRunner steps(executable, err);
    if (!steps.Run("", [&] { RefuseOutputAmongInputs(request.Output, {request.Picture}); })) return ExitStatus::Failed;
    DotLightness lightness{};
    {
        // Whatever the file holds, reading it ends within the limits; past
        // them the process ends, before anything is written.
        const auto line = [&](const std::string& why) {
            return OneLine(ErrorBoxText(PictureError(request.Picture, why).Message())) + "\n";
        };
        const ReadingLimits limits(kMaxReadingSeconds, kMaxReadingMemory, line(TakesTooLong()),
                                   line(NeedsTooMuchMemory()));
        if (!steps.Run(request.Picture, [&] { lightness = ReadPictureLightness(request.Picture, request.Frame); }))
            return ExitStatus::Failed;
    }
    const std::string bitmap = PreparedBitmapFile(Halftone(lightness, request.Halftone));
    return ExitStatusOf(steps.Run(request.Output, [&] { ReplaceFile(request.Output, bitmap); }));
}

}  // namespace tavrik
