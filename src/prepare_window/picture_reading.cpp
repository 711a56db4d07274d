#include "prepare_window/picture_reading.h"

#include <unistd.h>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <filesystem>

#include "command/prepare_program.h"
#include "toolkit/errors.h"

namespace tavrik {
namespace {

// Enough for the reader's one line of error, whatever else it prints first.
constexpr std::size_t kMostErrorBytes = std::size_t{64} * 1024;

QString Argument(const std::string& bytes) { return QFile::decodeName(QByteArray::fromStdString(bytes)); }

// Appends what came, up to `most` + 1 bytes in all: one byte more tells the
// caller that there was more.
bool TakeUpTo(std::string& taken, const QByteArray& came, std::size_t most) {
    const std::size_t room = most + 1 - std::min(taken.size(), most + 1);
    taken.append(came.constData(), std::min(room, static_cast<std::size_t>(came.size())));
    return taken.size() <= most;
}

std::string FirstLine(const std::string& text) {
    std::string line = text.substr(0, text.find('\n'));
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    return line;
}

// What a reader that gave no picture is told of, by its own words where it has any.
std::string FailureWords(const QProcess& reader, const std::string& said, bool timedOut) {
    if (timedOut) return "The picture reader gave no answer within " + std::to_string(kReadingSeconds) + " s";
    std::string line = FirstLine(said);
    if (!line.empty()) return line;
    if (reader.exitStatus() == QProcess::CrashExit) return "The picture reader stopped without an answer";
    return "The picture reader failed with exit status " + std::to_string(reader.exitCode());
}

}  // namespace

std::string FoundPrepareProgram() {
    for (const std::filesystem::path& place : PrepareProgramPlaces())
        if (::access(place.c_str(), X_OK) == 0) return place.string();
    const std::string looked = PrepareProgramPlacesText();
    throw Exception("Reading pictures needs the program " + std::string(kPrepareProgram) +
                    ", which is not installed: there is no " +
                    (looked.empty() ? "way to tell where this program is" : looked));
}

WorkingPicture ReadWorkingPicture(const std::string& program, const std::string& picture, int frame,
                                  BackgroundTone background) {
    // A name that starts with "-" would be read as an option; "./" names the same file.
    QStringList arguments{"read", Argument(picture.starts_with('-') ? "./" + picture : picture)};
    if (frame != 1) arguments << "--frame" << QString::number(frame);
    if (background == BackgroundTone::Black)
        arguments << "--background"
                  << "black";

    QProcess reader;
    reader.setStandardInputFile(QProcess::nullDevice());
    std::string answer;
    std::string said;
    bool overflowed = false;
    bool timedOut = false;
    bool over = false;
    QEventLoop loop;
    const auto end = [&] {
        over = true;
        loop.quit();
    };
    QObject::connect(&reader, &QProcess::readyReadStandardOutput, [&] {
        if (!TakeUpTo(answer, reader.readAllStandardOutput(), kMaxEncodedWorkingPicture) && !overflowed) {
            overflowed = true;
            reader.kill();
        }
    });
    QObject::connect(&reader, &QProcess::readyReadStandardError,
                     [&] { TakeUpTo(said, reader.readAllStandardError(), kMostErrorBytes); });
    QObject::connect(&reader, &QProcess::finished, end);
    QObject::connect(&reader, &QProcess::errorOccurred, [&](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) end();
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [&] {
        timedOut = true;
        reader.kill();
    });
    deadline.start(kReadingSeconds * 1000);
    reader.start(Argument(program), arguments);
    if (!over) loop.exec();
    if (!over) {
        // The application is quitting: the loop was ended from outside.
        reader.kill();
        reader.waitForFinished();
        throw Exception("Reading the picture was broken off");
    }
    if (reader.error() == QProcess::FailedToStart)
        throw Exception("The picture reader \"" + program + "\" cannot be run: " + reader.errorString().toStdString());
    TakeUpTo(answer, reader.readAllStandardOutput(), kMaxEncodedWorkingPicture);
    TakeUpTo(said, reader.readAllStandardError(), kMostErrorBytes);
    // Too much is a damaged answer, which the decoder names.
    if (!overflowed && (timedOut || reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0))
        throw Exception(FailureWords(reader, said, timedOut));
    return DecodeWorkingPicture(answer);
}

}  // namespace tavrik
