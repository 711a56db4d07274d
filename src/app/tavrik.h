#pragma once

#include <functional>
#include <string>

#include "state/unit7.h"
#include "toolkit/controls.h"
#include "toolkit/richedit.h"

namespace tavrik {

// The window "Tavrik" as a plain object: its controls, the shared state and the
// four handlers. A window, the command line and the tests all drive this same
// form; errors raised by a handler are reported by TApplication::Dispatch.
class TTavrik {
public:
    TTavrik();

    void FormCreate();
    void open1Click();    // "Open"
    void Button1Click();  // "ADD"
    void Speed2Click();   // "SAVE"
    // What Open does with a text chosen as `fileName`, the pane filled by `load`.
    void OpenText(const std::string& fileName, const std::function<void()>& load);

    // The listings are written under bare names into the current folder; the
    // command-line converter may name another file.
    std::string ImageListingName = "temp.hex";
    std::string TextListingName = "text.hex";

    Unit7 State;

    TSpeedButton Speed2;
    TLabel Label1;
    TImage Image1;
    TLabel Label2;
    TLabel Label3;
    TRichEdit RichEdit1;
    TButton Button1;
    TRichEdit RichEdit2;
    TMenuItem open1;
    TOpenDialog OpenDialog1;
};

}  // namespace tavrik
