#include "preview/terminal_view.h"

#include <algorithm>

namespace tavrik {
namespace {

constexpr const char* kUpper = "\u2580";  // ▀
constexpr const char* kLower = "\u2584";  // ▄
constexpr const char* kFull = "\u2588";   // █
constexpr int kPanelWidth = kDisplayColumns + 2;

std::string Repeat(const char* piece, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += piece;
    return out;
}

}  // namespace

std::vector<std::string> TerminalPanel(const DotPicture& picture, const std::string& title) {
    std::vector<std::string> lines;
    std::string head = title.substr(0, kPanelWidth);
    head.resize(kPanelWidth, ' ');
    lines.push_back(head);
    lines.push_back("\u250C" + Repeat("\u2500", kDisplayColumns) + "\u2510");
    for (int r = 0; r < kDisplayRows; r += 2) {
        std::string line = "\u2502";
        for (int c = 0; c < kDisplayColumns; ++c) {
            const bool top = picture.At(c, r), bottom = picture.At(c, r + 1);
            line += top && bottom ? kFull : top ? kUpper : bottom ? kLower : " ";
        }
        lines.push_back(line + "\u2502");
    }
    lines.push_back("\u2514" + Repeat("\u2500", kDisplayColumns) + "\u2518");
    return lines;
}

std::vector<std::string> SideBySide(const std::vector<std::vector<std::string>>& panels) {
    std::size_t height = 0;
    for (const auto& panel : panels) height = std::max(height, panel.size());
    std::vector<std::string> lines(height);
    for (std::size_t i = 0; i < panels.size(); ++i)
        for (std::size_t l = 0; l < height; ++l) {
            if (i > 0) lines[l] += "  ";
            lines[l] += l < panels[i].size() ? panels[i][l] : std::string(kPanelWidth, ' ');
        }
    for (std::string& line : lines) line.erase(line.find_last_not_of(' ') + 1);
    return lines;
}

}  // namespace tavrik
