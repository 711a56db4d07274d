#include "prepare/prepare_command.h"

#include "cli/report.h"
#include "prepare/prepared_bitmap.h"
#include "toolkit/safe_file.h"

namespace tavrik {

int PreparePicture(const std::string& executable, const PrepareRequest& request, std::ostream& err) {
    constexpr int kFailed = 1;
    StepRunner steps(executable, err);
    if (!steps.Run("", [&] { RefuseOutputAmongInputs(request.Output, {request.Picture}); })) return kFailed;
    DotLightness lightness{};
    if (!steps.Run(request.Picture, [&] { lightness = ReadPictureLightness(request.Picture, request.Frame); }))
        return kFailed;
    const std::string bitmap = PreparedBitmapFile(Halftone(lightness, request.Halftone));
    return steps.Run(request.Output, [&] { ReplaceFile(request.Output, bitmap); }) ? 0 : kFailed;
}

}  // namespace tavrik
