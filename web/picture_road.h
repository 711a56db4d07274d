#pragma once

#include <emscripten/val.h>

#include <memory>
#include <string>
#include <string_view>

#include "picture/framing.h"
#include "picture/halftone.h"

namespace tavrik {

struct GreyPicture;
struct WorkingPicture;

// Why the browser is not asked to decode a picture, from its first bytes: no
// format it decodes, no size in its header, or a size past prepare's limits
// for a picture decoded whole (a BMP's: the BMP limit). Empty when it may.
std::string WhyNotDecoded(std::string_view head);

// The ranges of the controls, as prepare's options have them.
emscripten::val ChoiceLimits();

// The choices the page's controls give, each clamped to its range.
PrepareChoices ChoicesOf(const emscripten::val& given);

// A picture the browser decoded, worked as tavrik-cli prepare works one: its
// grey, its working picture, then framing and halftone as the controls say.
class PictureRoad {
public:
    PictureRoad();
    ~PictureRoad();
    PictureRoad(const PictureRoad&) = delete;
    PictureRoad& operator=(const PictureRoad&) = delete;

    // The picture's rows come a strip at a time, 4 bytes a pixel.
    void Begin(int width, int height);
    void Rows(std::string_view rgba);
    void End();

    // The dots `choices` make, the prepare command line that makes the same
    // of `picture` as `bitmap`, and the method they were halftoned with,
    // picked or chosen.
    DotBits Prepare(const PrepareChoices& choices, const std::string& picture, const std::string& bitmap,
                    std::string& commandLine, Dither& method) const;

private:
    // On white, and once a pixel that is not opaque comes, on black too.
    std::unique_ptr<GreyPicture> grey_, greyOnBlack_;
    std::unique_ptr<WorkingPicture> working_, workingOnBlack_;
};

}  // namespace tavrik
