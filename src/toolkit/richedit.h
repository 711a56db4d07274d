#pragma once

#include <algorithm>
#include <string>
#include <string_view>

#include "toolkit/controls.h"

namespace tavrik {

// A plain-text pane. Its text is a sequence of characters read by position;
// every line break is two positions, CR then LF. Seen as lines, a break at the
// very end opens no further line.
class TRichEdit : public TControl {
public:
    static constexpr int kInitialCapacity = 65536;
    static constexpr int kLoadedCapacity = 2147483632;

    const std::u32string& Text() const { return text_; }
    // Replaces the text as the user's typing does; line breaks become CR LF.
    void SetText(std::u32string_view text);
    int Length() const { return static_cast<int>(text_.size()); }
    int Capacity() const { return capacity_; }
    // Changes with every change of the text, so that a view can tell whether
    // it must show the text again.
    unsigned Revision() const { return revision_; }

    int SelStart() const { return selStart_; }
    int SelLength() const { return selLength_; }
    // Places the selection at n with nothing selected; past the end means the end.
    // These three are inline: a text SAVE calls each 8192 times and more.
    void SetSelStart(int n) {
        selStart_ = std::clamp(n, 0, Length());
        selLength_ = 0;
    }
    // Extends the selection k positions from its start, but not past the end.
    void SetSelLength(int k) { selLength_ = std::clamp(k, 0, Length() - selStart_); }
    // The selected characters; empty at and past the end of the text. The view
    // lasts until the text changes.
    std::u32string_view SelText() const {
        // The selection always lies within the text: no bounds check is needed.
        return {text_.data() + selStart_, static_cast<std::size_t>(selLength_)};
    }

    int LineCount() const;
    std::u32string Line(int i) const;

    // Appends s as the new last line. Raises EOutOfResources ("RichEdit line
    // insertion error") and adds nothing when the text would exceed the capacity.
    void AddLine(std::u32string_view s);
    // The same for a line of plain ASCII, as the listings are made of.
    void AddLine(std::string_view ascii);
    // Appends lines at once, as AddLine of each in turn would: each of them
    // ended by CR LF, none holding a break of its own. An empty pane takes
    // over their text as it is.
    void AddLines(std::u32string lines);
    // Removes line i with the line break that ends it.
    void DeleteLine(int i);
    // Removes the first `count` lines at once, as `count` calls of DeleteLine(0) would.
    void DeleteFirstLines(int count);
    // The same, for lines known to end just before `position`, the start of a
    // line or the end of the text.
    void DeleteBefore(std::size_t position);
    void Clear();
    // Makes room for a text of n characters at once, so that adding lines up to
    // it never moves the text.
    void Reserve(std::size_t n);

    // Makes the file's whole content the text and raises the capacity. Raises
    // EFOpenError and keeps text and capacity when the file cannot be read.
    void LoadFromFile(const std::string& fileName);
    // The same for a text already decoded as LoadFromFile decodes a file.
    void LoadText(std::u32string text);
    // Raises LoadFromFile's error for a file whose text has `length` positions,
    // more than a pane can hold.
    static void RefuseTooLong(const std::string& fileName, std::size_t length);
    // Writes the text one byte per character, nothing added, replacing the file
    // safely (see ReplaceFile for the errors).
    void SaveToFile(const std::string& fileName) const;
    // The bytes SaveToFile writes.
    std::string FileBytes() const;

private:
    bool EndsWithLineBreak() const;
    // Position where line i begins, or npos when there is no such line.
    std::size_t LineStart(int i) const;

    std::u32string text_;
    int capacity_ = kInitialCapacity;
    unsigned revision_ = 0;
    int selStart_ = 0;
    int selLength_ = 0;
};

}  // namespace tavrik
